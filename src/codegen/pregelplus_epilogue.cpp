// The closing block of a Pregel+ program: the worker class, which reads one input line into
// a vertex and writes a vertex's output line, the run function and main.
//
// The reader checks every token instead of trusting strtok and atoi, which crash on a short
// line: a line outside the format ends the program with a message that shows the line.
// The format itself is unchanged: the id ends at a tab, the other tokens are separated by
// blanks, and a token may be followed by the line's '\r'.
#include <string>

#include "codegen/lines.h"
#include "codegen/exprs.h"
#include "codegen/pregelplus_generator.h"
#include "codegen/pregelplus_parts.h"

namespace lumbra {

namespace {

// The private helpers of the reader, at depths 1 to 2.
CodeLines readerHelpers(bool readsDouble) {
  // The generated readers share one cursor, pch, passed by reference. A separator after a token is
  // consumed, but the end of the line is not, so a further read on a short line converts nothing,
  // leaves end equal to begin and reaches badLine. In readInt the range check must come before the
  // cast to int; where long is wider than int it also catches the limit value strtol returns on
  // overflow.
  CodeLines out{
      putDepth(1, "// ends the program on an input line outside the format"),
      putDepth(1, "static void badLine(const char *line) {"),
      putDepth(2, "fprintf(stderr, \"malformed input line: \\\"%s\\\"\\n\", line);"),
      putDepth(2, "exit(1);"),
      putDepth(1, "}"),
      putDepth(1, "// a token is not empty and ends at its separator or at the line's end"),
      putDepth(1, "static const char *endToken(const char *line, const char *begin, "
                  "const char *end, char sep) {"),
      putDepth(2, "if (end == begin) badLine(line);"),
      putDepth(2, "if (*end == sep) return end + 1;"),
      putDepth(2, "if (*end != '\\0' && *end != '\\r' && *end != '\\n') badLine(line);"),
      putDepth(2, "return end;"),
      putDepth(1, "}"),
      putDepth(1, "static int readInt(const char *line, const char *&pch, char sep) {"),
      putDepth(2, "while (*pch == sep) pch++;"),
      putDepth(2, "char *end;"),
      putDepth(2, "long x = strtol(pch, &end, 10);"),
      putDepth(2, "if (x < INT_MIN || x > INT_MAX) badLine(line);"),
      putDepth(2, "pch = endToken(line, pch, end, sep);"),
      putDepth(2, "return (int)x;"),
      putDepth(1, "}"),
  };
  // Emitted only when toVertex will call it. It needs no range check, since its result is not
  // narrowed.
  if (readsDouble) {
    appendLines(out, {
                         putDepth(1, "static double readDouble(const char *line, const char "
                                     "*&pch, char sep) {"),
                         putDepth(2, "while (*pch == sep) pch++;"),
                         putDepth(2, "char *end;"),
                         putDepth(2, "double x = strtod(pch, &end);"),
                         putDepth(2, "pch = endToken(line, pch, end, sep);"),
                         putDepth(2, "return x;"),
                         putDepth(1, "}"),
                     });
  }
  return out;
}

// One edge list of the input line into the vector of that name, at depths 2 to 4.
CodeLines readEdgeList(const std::string& list) {
  // The generated braces give each list its own scope, so a second list can declare `deg` again.
  // The text relies on `line`, `pch` and `v` from the surrounding toVertex. With "2 3 5 4 1" left
  // on the line, deg is 2 and the edges {3, 5} and {4, 1} are pushed; a degree of 0 pushes none
  // but must still be present as a token.
  return {
      putDepth(2, "{"),
      putDepth(3, "int deg = readInt(line, pch, ' ');"),
      putDepth(3, "if (deg < 0) badLine(line);"),
      putDepth(3, "for (int i = 0; i < deg; i++) {"),
      putDepth(4, "int nb = readInt(line, pch, ' '); // neighbor"),
      putDepth(4, "int e = readInt(line, pch, ' ');"),
      putDepth(4, "EdgeData edge = { nb, e };"),
      putDepth(4, "v->value()." + list + ".push_back(edge);"),
      putDepth(3, "}"),
      putDepth(2, "}"),
  };
}

}  // namespace

// `p` becomes part of the worker, run function and combiner names as well as the paths, so it must
// be the same name that ggMsgCombiner receives. An empty aggClass means the program has no
// aggregator. The options should be those returned by prepareForPregelPlus, which clears
// useMsgCombOpt when the combiner is refused; otherwise the run function would name a class that
// cannot be generated.
CodeLines PregelPlusGenerator::ggGenerateEpilogue(const std::string& p, const GenContext& ctx,
                                                  const std::string& vc,
                                                  const std::string& aggClass,
                                                  const Option& options) const {
  // This one flag selects both the helper and the call to it, so the generated toVertex cannot
  // call a readDouble that was left out.
  const bool readsDouble = getValType(ctx) == irDoubleType();
  // The generated toline receives only a pointer to buf, not its size, so the array has to be
  // sized here from the fields of the output line.
  const int bufferSize = toLineBufferSize(toLineFields(ctx.typeDecls, ctx.vertexStruct));
  CodeLines out{
      putDepth(0, "class Worker_" + p + ": public Worker<" + vc + "," +
                      (aggClass.empty() ? "DummyAgg" : aggClass) + ">"),
      putDepth(0, "{"),
      putDepth(1, "char buf[" + std::to_string(bufferSize) + "];"),
  };
  appendLines(out, readerHelpers(readsDouble));
  // The order of these reads is the input format: id up to a tab, then the value, then the edge
  // lists. For "7\t0 1 3 5" with an int value, the id is 7, the value 0, the degree 1 and the
  // single edge {3, 5}. The reader moves a pointer through the line without writing to it, so
  // badLine can still print the line whole.
  appendLines(out, {
                       putDepth(0, "public:"),
                       putDepth(1, "// input line:"),
                       putDepth(1, "// vid \\t val degree nb1 len1 nb2 len2 ..."),
                       putDepth(1, "virtual " + vc + " *toVertex(char *line) {"),
                       putDepth(2, "const char *pch = line;"),
                       putDepth(2, vc + " *v = new " + vc + ";"),
                       putDepth(2, "int id = readInt(line, pch, '\\t'); // vertex id"),
                       putDepth(2, "v->id = id;"),
                       putDepth(2, readsDouble ? "double val = readDouble(line, pch, ' ');"
                                               : "int val = readInt(line, pch, ' ');"),
                       putDepth(2, "v->value().val = val;"),
                   });
  appendLines(out, readEdgeList("edges"));
  // A program that uses reverse edges needs a second degree and its pairs on every input line,
  // after the first list; a vertex without reverse edges gives 0 there. Leaving the list out ends
  // the program in badLine.
  if (ctx.usesReverseEdges) appendLines(out, readEdgeList("redges"));
  appendLines(out, {
                       putDepth(2, "return v;"),
                       putDepth(1, "}"),
                       putDepth(1, "// output line"),
                       putDepth(1, "// vid \\t val"),
                       putDepth(1, "virtual void toline(" + vc + " *v, BufferedWriter& writer) {"),
                       putDepth(2, "v->toline(buf);"),
                       putDepth(2, "writer.write(buf);"),
                       putDepth(1, "}"),
                       putDepth(0, "};"),
                   });

  appendLines(out, {
                       putDepth(0, "void pregel_" + p + "(string inp, string outp) {"),
                       putDepth(1, "WorkerParams param;"),
                       putDepth(1, "param.input_path = inp;"),
                       putDepth(1, "param.output_path = outp;"),
                       putDepth(1, "param.force_write = true;"),
                       putDepth(1, "param.native_dispatcher = false;"),
                       putDepth(1, "Worker_" + p + " worker;"),
                   });
  // The aggregator, like the combiner below, is a local of the generated run function, so the
  // pointer given to the worker stays valid until worker.run returns. Both must be set before that
  // call. This test has to agree with the base class chosen above, where an empty name selects
  // DummyAgg.
  if (!aggClass.empty()) {
    out.push_back(putDepth(1, aggClass + " agg;"));
    out.push_back(putDepth(1, "worker.setAggregator(&agg);"));
  }
  if (options.useMsgCombOpt) {
    out.push_back(putDepth(1, "Combiner_" + p + " comb;"));
    out.push_back(putDepth(1, "worker.setCombiner(&comb);"));
  }
  // The paths are derived from the program name alone: for `p` equal to "sssp" the generated main
  // reads "/sssp/input" and writes "/sssp/output". The run sits between init_workers and
  // worker_finalize because the workers need their communication set up before it and shut down
  // after it.
  appendLines(out, {
                       putDepth(1, "worker.run(param);"),
                       putDepth(0, "}"),
                       putDepth(0, "int main(int argc, char *argv[]) {"),
                       putDepth(1, "init_workers();"),
                       putDepth(1, "pregel_" + p + "(\"/" + p + "/input\", \"/" + p +
                                       "/output\");"),
                       putDepth(1, "worker_finalize();"),
                       putDepth(1, "return 0;"),
                       putDepth(0, "}"),
                   });
  return out;
}

}  // namespace lumbra
