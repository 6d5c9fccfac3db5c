/*
 * Computes shortest distances from vertex 0 as a vertex program on Pregel+. Input lines become
 * vertices, whose compute runs once per superstep: subphase 0 sets the starting distance, then
 * subphases 1 and 2 alternate between sending distances and taking the minimum. After subphases 0
 * and 2 each vertex hands the aggregator a flag saying whether its distance stayed the same, and
 * the next superstep reads the combined flag to stop or go on. Vertices change subphase together,
 * because the choice rests only on the round count and that shared flag.
 */
#include "basic/pregel-dev.h"
using namespace std;
inline int stateToCaseval(int p, int s) {
  return p * 10 + s;
}
struct EdgeData
{
  int nb;
  int e;
};
// Fields travel without names or tags, so the matching >> must read them in exactly this order.
ibinstream& operator<<(ibinstream& m, const EdgeData& v)
{
  m << v.nb;
  m << v.e;
  return m;
}
obinstream& operator>>(obinstream& m, EdgeData& v)
{
  m >> v.nb;
  m >> v.e;
  return m;
}
struct AggData
{
  bool agg_g_v_X427;
};
ibinstream& operator<<(ibinstream& m, const AggData& v)
{
  m << v.agg_g_v_X427;
  return m;
}
obinstream& operator>>(obinstream& m, AggData& v)
{
  m >> v.agg_g_v_X427;
  return m;
}
inline bool operator==(const AggData& t1, const AggData& t2)
{
  return t1.agg_g_v_X427 == t2.agg_g_v_X427;
}
struct MsgData
{
  int agg_X424;
};
ibinstream& operator<<(ibinstream& m, const MsgData& v)
{
  m << v.agg_X424;
  return m;
}
obinstream& operator>>(obinstream& m, MsgData& v)
{
  m >> v.agg_X424;
  return m;
}
struct VertData
{
  int phase_sssp;
  int subphase_sssp;
  int step_sssp;
  int val;
  int data_g_v_X427_dist_X41a_prev;
  int data_g_v_X427_dist_X41a_curr;
  int needAgg;
  bool aggv_agg_g_v_X427;
  vector<EdgeData> edges;
};
// A field added to VertData has to be added here and in >> at the same position, or the fields
// after it are read from the wrong bytes.
ibinstream& operator<<(ibinstream& m, const VertData& v)
{
  m << v.phase_sssp;
  m << v.subphase_sssp;
  m << v.step_sssp;
  m << v.val;
  m << v.data_g_v_X427_dist_X41a_prev;
  m << v.data_g_v_X427_dist_X41a_curr;
  m << v.needAgg;
  m << v.aggv_agg_g_v_X427;
  m << v.edges;
  return m;
}
obinstream& operator>>(obinstream& m, VertData& v)
{
  m >> v.phase_sssp;
  m >> v.subphase_sssp;
  m >> v.step_sssp;
  m >> v.val;
  m >> v.data_g_v_X427_dist_X41a_prev;
  m >> v.data_g_v_X427_dist_X41a_curr;
  m >> v.needAgg;
  m >> v.aggv_agg_g_v_X427;
  m >> v.edges;
  return m;
}
class VertexComputation_sssp: public Vertex<VertexID,VertData,MsgData>
{
  public: virtual void compute(MessageContainer& messages)
  {
    VertData& _v = value();
    // Cleared on each call, so a superstep that sets no flag, such as subphase 1, adds nothing to
    // the aggregate.
    _v.needAgg = 0;
    if (step_num() == 1)
    {
      _v.phase_sssp = 0;
      _v.subphase_sssp = 0;
      _v.needAgg = 0;
    }
    // The state is packed into one number: phase 0 with subphase 2 gives 0 * 10 + 2 = 2.
    switch ((_v.phase_sssp) * 10 + (_v.subphase_sssp))
    {
    case 0:
      {
        int var_X429;
        {
          _v.step_sssp = 0;
          // 99999999 stands for "not reached" and is also the starting value of the minimum in
          // case 2.
          var_X429 = ((id == 0)? 0: 99999999);
          _v.data_g_v_X427_dist_X41a_curr = var_X429;
        }
        if (true)
        {
          _v.phase_sssp = 0;
          _v.subphase_sssp = 1;
          {
            bool agg_g_v_X427;
            {
              _v.needAgg |= 1;
              agg_g_v_X427 = ((_v.data_g_v_X427_dist_X41a_prev == _v.data_g_v_X427_dist_X41a_curr));
              _v.aggv_agg_g_v_X427 = agg_g_v_X427;
            }
          }
          break;
        }
      }
      break;
    case 1:
      {
        bool agg_g_v_X427;
        {
          agg_g_v_X427 = (*(AggData *)(getAgg())).agg_g_v_X427;
        }
        // The aggregate holds the flags set in the previous superstep. step_sssp is still 0 on the
        // first visit, so at least one round of messages runs before the flag can end the work.
        if (((_v.step_sssp > 0) && agg_g_v_X427))
        {
          vote_to_halt();
          {
            _v.data_g_v_X427_dist_X41a_prev = _v.data_g_v_X427_dist_X41a_curr;
          }
          break;
        }
        if (true)
        {
          _v.phase_sssp = 0;
          _v.subphase_sssp = 2;
          {
            // Saved before sending, so that case 2 can compare the new distance with the one this
            // round began with.
            _v.data_g_v_X427_dist_X41a_prev = _v.data_g_v_X427_dist_X41a_curr;
            {
              vector<EdgeData>& nbs = _v.edges;
              for (int i = 0; i < nbs.size(); i++)
                {
                  MsgData msg;
                  // Unreached vertices send too. With a non-negative e their sum is at least
                  // 99999999, so it lowers no distance.
                  msg.agg_X424 = (_v.data_g_v_X427_dist_X41a_prev + nbs[i].e);
                  send_message(nbs[i].nb, msg);
                }
            }
          }
          break;
        }
      }
      break;
    case 2:
      {
        int agg_X424;
        int var_X428;
        {
          _v.step_sssp = (_v.step_sssp + 1);
          {
            // With no messages this value remains, and the minimum below keeps the old distance.
            agg_X424 = 99999999 /* UNIT_MIN */;
            for (int i = 0; i < messages.size(); i++)
            {
              agg_X424 = min(agg_X424, messages[i].agg_X424);
            }
          }
          // For one edge from 0 to 1 with e = 5, vertex 1 gets min(99999999, 5) = 5 and flags a
          // change. The next round gives 5 again, so the flags agree and the run halts.
          var_X428 = min(_v.data_g_v_X427_dist_X41a_prev, agg_X424);
          _v.data_g_v_X427_dist_X41a_curr = var_X428;
        }
        if (true)
        {
          _v.phase_sssp = 0;
          _v.subphase_sssp = 1;
          {
            bool agg_g_v_X427;
            {
              _v.needAgg |= 1;
              agg_g_v_X427 = ((_v.data_g_v_X427_dist_X41a_prev == _v.data_g_v_X427_dist_X41a_curr));
              _v.aggv_agg_g_v_X427 = agg_g_v_X427;
            }
          }
          break;
        }
      }
      break;
    }
  }
  public: void toline(char *buf)
  {
    snprintf(buf, 1000, "%d  %d\n", id, value().data_g_v_X427_dist_X41a_curr);
  }
};
class Aggr_sssp: public Aggregator<VertexComputation_sssp,AggData,AggData>
{
private:
  AggData aggvar;
public:
  virtual void init()
  {
    // True leaves an AND unchanged, so a worker without contributing vertices does not affect the
    // result.
    aggvar.agg_g_v_X427 = true /* UNIT_AND */;
  }
  virtual void stepPartial(VertexComputation_sssp* v)
  {
    // Bit 1 marks vertices that stored a flag in this superstep; the field may hold an old value
    // in the others.
    if (v->value().needAgg & 1)
    {
      aggvar.agg_g_v_X427 = (aggvar.agg_g_v_X427 && v->value().aggv_agg_g_v_X427);
    }
  }
  virtual void stepFinal(AggData* p)
  {
    aggvar.agg_g_v_X427 = (aggvar.agg_g_v_X427 && (*p).agg_g_v_X427);
  }
  virtual AggData* finishPartial()
  {
    return &aggvar;
  }
  virtual AggData* finishFinal()
  {
    return &aggvar;
  }
};
class Worker_sssp: public Worker<VertexComputation_sssp,Aggr_sssp>
{
  // The size matches the limit given to snprintf in the vertex's toline; change both together.
  char buf[1000];
  // ends the program on an input line outside the format
  static void badLine(const char *line) {
    fprintf(stderr, "malformed input line: \"%s\"\n", line);
    exit(1);
  }
  // a token is not empty and ends at its separator or at the line's end
  static const char *endToken(const char *line, const char *begin, const char *end, char sep) {
    if (end == begin) badLine(line);
    if (*end == sep) return end + 1;
    if (*end != '\0' && *end != '\r' && *end != '\n') badLine(line);
    // The line's end is not stepped over, so a further readInt finds no digits there and rejects
    // the line as too short.
    return end;
  }
  static int readInt(const char *line, const char *&pch, char sep) {
    while (*pch == sep) pch++;
    char *end;
    long x = strtol(pch, &end, 10);
    // Checked as long before narrowing, so 2147483648 is rejected instead of wrapping to a
    // negative int.
    if (x < INT_MIN || x > INT_MAX) badLine(line);
    pch = endToken(line, pch, end, sep);
    return (int)x;
  }
public:
  // input line:
  // vid \t val degree nb1 len1 nb2 len2 ...
  virtual VertexComputation_sssp *toVertex(char *line) {
    // For "0\t0 1 1 5" this yields id 0, val 0 and a single edge { 1, 5 }.
    const char *pch = line;
    VertexComputation_sssp *v = new VertexComputation_sssp;
    int id = readInt(line, pch, '\t'); // vertex id
    v->id = id;
    int val = readInt(line, pch, ' ');
    v->value().val = val;
    {
      int deg = readInt(line, pch, ' ');
      if (deg < 0) badLine(line);
      for (int i = 0; i < deg; i++) {
        int nb = readInt(line, pch, ' '); // neighbor
        int e = readInt(line, pch, ' ');
        EdgeData edge = { nb, e };
        v->value().edges.push_back(edge);
      }
    }
    return v;
  }
  // output line
  // vid \t val
  virtual void toline(VertexComputation_sssp *v, BufferedWriter& writer) {
    v->toline(buf);
    writer.write(buf);
  }
};
void pregel_sssp(string inp, string outp) {
  WorkerParams param;
  param.input_path = inp;
  param.output_path = outp;
  param.force_write = true;
  param.native_dispatcher = false;
  Worker_sssp worker;
  Aggr_sssp agg;
  // The worker gets only the address, so agg must live until run returns.
  worker.setAggregator(&agg);
  worker.run(param);
}
int main(int argc, char *argv[]) {
  init_workers();
  pregel_sssp("/sssp/input", "/sssp/output");
  worker_finalize();
  return 0;
}
