// Test-only stand-in of the engine's global definitions: worker identity,
// superstep number, aggregator slot, parameters and the names that a generated
// program can collide with. Written for the tests from the engine's API note.
//
// Like the engine, these headers define functions and globals that only one
// translation unit may include; a generated program is one translation unit.
#ifndef PREGELPLUS_STANDIN_GLOBAL_H
#define PREGELPLUS_STANDIN_GLOBAL_H

#include <assert.h>
#include <limits.h>
#include <stddef.h>
#include <stdio.h>
#include <sys/time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <map>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The engine includes the deprecated hash containers; permitting them here
// keeps the stand-in quiet without hiding a collision with their names.
#ifndef _GLIBCXX_PERMIT_BACKWARD_HASH
#define _GLIBCXX_PERMIT_BACKWARD_HASH
#endif
#include <ext/hash_map>
#include <ext/hash_set>

using namespace std;

#define hash_map __gnu_cxx::hash_map
#define hash_set __gnu_cxx::hash_set

#define MASTER_RANK 0
#define ROUND 11
#define AGGSWITCH 10
#define HDFS_BUF_SIZE 65536
#define LINE_DEFAULT_SIZE 4096
#define HDFS_BLOCK_SIZE 8388608

typedef int VertexID;

// The real file system handle; the stand-in maps paths onto a local folder.
typedef void* hdfsFS;

// ---- worker identity -------------------------------------------------------

int _my_rank = 0;
int _num_workers = 0;

inline int get_worker_id() { return _my_rank; }
inline int get_num_workers() { return _num_workers; }

// The number of simulated workers comes from PREGELPLUS_WORKERS (default 1).
void init_workers() {
  const char* w = getenv("PREGELPLUS_WORKERS");
  int n = 1;
  if (w != NULL && *w != '\0') {
    char* end = NULL;
    long parsed = strtol(w, &end, 10);
    if (*end != '\0' || parsed < 1 || parsed > 64) {
      fprintf(stderr, "pregel stand-in: PREGELPLUS_WORKERS must be 1..64, not '%s'\n", w);
      exit(2);
    }
    n = (int)parsed;
  }
  _num_workers = n;
  _my_rank = MASTER_RANK;
}

void worker_finalize() {}
void worker_barrier() {}

// ---- superstep state -------------------------------------------------------

int global_step_num = 0;
inline int step_num() { return global_step_num; }

int global_phase_num = 0;
inline int phase_num() { return global_phase_num; }

int global_vnum = 0;
inline int& get_vnum() { return global_vnum; }
int global_active_vnum = 0;
inline int& active_vnum() { return global_active_vnum; }

void* global_message_buffer = NULL;
void* global_combiner = NULL;
void* global_aggregator = NULL;

// The current worker's copy of the last step's final aggregate (NULL
// without an aggregator).
void* global_agg = NULL;
inline void* getAgg() { return global_agg; }

enum BITS { HAS_MSG_ORBIT = 0, FORCE_TERMINATE_ORBIT = 1, WAKE_ALL_ORBIT = 2 };

// The bits the workers OR together after a step; the stand-in keeps one map
// for all simulated workers, which is the OR.
char global_bor_bitmap = 0;

inline int getBit(int bit, char bitmap) { return ((bitmap & (1 << bit)) == 0) ? 0 : 1; }
inline void setBit(int bit) { global_bor_bitmap |= (char)(1 << bit); }
inline void clearBits() { global_bor_bitmap = 0; }

void hasMsg() { setBit(HAS_MSG_ORBIT); }
void wakeAll() { setBit(WAKE_ALL_ORBIT); }
void forceTerminate() { setBit(FORCE_TERMINATE_ORBIT); }

// With the workers simulated in one process there is nothing to reduce.
int all_sum(int my_copy) { return my_copy; }

// ---- timers (the stand-in measures nothing) --------------------------------

enum TIMERS {
  WORKER_TIMER = 0,
  SERIALIZATION_TIMER = 1,
  TRANSFER_TIMER = 2,
  COMMUNICATION_TIMER = 3,
  SUPERSTEP_TIMER = 4
};
inline void standin_timer_noop(int) {}
#define StartTimer(i) standin_timer_noop(i)
#define StopTimer(i) standin_timer_noop(i)
#define ResetTimer(i) standin_timer_noop(i)
#define PrintTimer(str, i) standin_timer_noop(i)

// ---- parameters ------------------------------------------------------------

struct WorkerParams {
  string input_path;
  string output_path;
  bool force_write;
  bool native_dispatcher;
  WorkerParams() {
    force_write = true;
    native_dispatcher = false;
  }
};

struct MultiInputParams {
  vector<string> input_paths;
  string output_path;
  bool force_write;
  bool native_dispatcher;
  MultiInputParams() {
    force_write = true;
    native_dispatcher = false;
  }
  void add_input_path(string path) { input_paths.push_back(path); }
};

#endif
