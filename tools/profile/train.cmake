# Runs the instrumented compiler on the examples, on the larger programs beside this file (one
# of each series of tools/gen_big.py) and on every program of the tests, so that the compiler
# proper can be optimized for what those runs did (profile-guided optimization). Without the
# larger programs, the paths that only long lists and large trees take would count as cold.
#   cmake -DTRAINER=<instrumented lumbra> -DPROFILE=<counts folder> -DSOURCE=<source tree>
#         -DSTAMP=<file to touch when done> -P train.cmake
# Counts of an earlier training describe older code, so they are removed first.
file(REMOVE_RECURSE "${PROFILE}")
file(MAKE_DIRECTORY "${PROFILE}/run")

file(GLOB examples "${SOURCE}/examples/*.lmb" "${CMAKE_CURRENT_LIST_DIR}/*.lmb")
file(GLOB_RECURSE programs "${SOURCE}/tests/*.lmb")
list(SORT examples)
list(SORT programs)

# Code for both targets and normalized programs of the examples and the larger programs; the
# default level of the test programs, some of which the compiler rejects.
foreach(program IN LISTS examples)
  foreach(options IN ITEMS "" "-p" "-n;10" "-n;5")
    execute_process(COMMAND "${TRAINER}" ${options} "${program}"
                    WORKING_DIRECTORY "${PROFILE}/run" OUTPUT_QUIET ERROR_QUIET)
  endforeach()
endforeach()
foreach(program IN LISTS programs)
  execute_process(COMMAND "${TRAINER}" "${program}"
                  WORKING_DIRECTORY "${PROFILE}/run" OUTPUT_QUIET ERROR_QUIET)
endforeach()
file(REMOVE_RECURSE "${PROFILE}/run")
file(TOUCH "${STAMP}")
