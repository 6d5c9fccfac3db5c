// Test-only stand-in of the engine's worker. One process runs W logical
// workers (W from PREGELPLUS_WORKERS): every worker holds the vertices that
// the vertex hash gives it, its own aggregator, its own outgoing message
// batches and its own copy of the last final aggregate. Vertices, messages and
// aggregate values that pass from one worker to another go through the
// ibinstream/obinstream operators, as they do between the engine's processes;
// what stays on a worker is not serialised, as in the engine.
//
// The superstep loop follows the engine: step numbers start at 1; the loop
// stops at the start of a step when no vertex is active and no message was
// sent in the step before; a vertex computes when it is active or has
// messages, and a message activates it; messages sent in step s arrive in
// s+1, those to ids no worker holds are dropped; the combiner folds each
// sending worker's messages per destination worker and target; init() runs on
// every worker at the start of a step, stepPartial() after each compute, the
// master folds the other workers' partials into its own and hands the final
// value to every worker, where getAgg() shows it during the next step.
#ifndef PREGELPLUS_STANDIN_WORKER_H
#define PREGELPLUS_STANDIN_WORKER_H

#include "basic/MessageBuffer.h"
#include "basic/Vertex.h"
#include "utils/Aggregator.h"
#include "utils/Combiner.h"
#include "utils/global.h"
#include "utils/io.h"
#include "utils/serialization.h"

template <class VertexT, class AggregatorT = DummyAgg>
class Worker {
 public:
  typedef vector<VertexT*> VertexContainer;
  typedef typename VertexContainer::iterator VertexIter;
  typedef typename VertexT::KeyType KeyT;
  typedef typename VertexT::MessageType MessageT;
  typedef typename VertexT::HashType HashT;
  typedef typename VertexT::MessageContainer MessageContainer;
  typedef typename AggregatorT::PartialType PartialT;
  typedef typename AggregatorT::FinalType FinalT;
  typedef MessageBuffer<VertexT> MessageBufT;

  Worker() : combiner_(NULL), agg_(NULL) {
    if (_num_workers < 1) {
      fprintf(stderr, "pregel stand-in: init_workers() must run before a Worker is built\n");
      abort();
    }
    workers_ = _num_workers;
    parts_.resize(workers_);
    for (int r = 0; r < workers_; r++) parts_[r].buffer = new MessageBufT;
  }

  virtual ~Worker() {
    for (int r = 0; r < workers_; r++) {
      for (size_t i = 0; i < parts_[r].vertices.size(); i++) destroy(parts_[r].vertices[i]);
      delete parts_[r].buffer;
      if (parts_[r].final != NULL) {
        parts_[r].final->~FinalT();
        ::operator delete(parts_[r].final);
      }
    }
    dropCopies();
    global_agg = NULL;
    global_message_buffer = NULL;
    worker_barrier();
  }

  void setCombiner(Combiner<MessageT>* cb) {
    combiner_ = cb;
    global_combiner = cb;
  }

  // Every worker's final slot starts as default-initialised memory (filled
  // with a byte pattern here), which is what getAgg() shows in step 1.
  void setAggregator(AggregatorT* ag) {
    agg_ = ag;
    global_aggregator = ag;
    dropCopies();
    for (int r = 1; r < workers_; r++) copies_.push_back(new AggregatorT(*ag));
    for (int r = 0; r < workers_; r++) {
      if (parts_[r].final != NULL) continue;
      void* mem = ::operator new(sizeof(FinalT));
      memset(mem, PREGELPLUS_STANDIN_FILL, sizeof(FinalT));
      parts_[r].final = new (mem) FinalT;
    }
    global_agg = parts_[0].final;
  }

  virtual VertexT* toVertex(char* line) = 0;
  virtual void toline(VertexT* v, BufferedWriter& writer) = 0;

  virtual void prePhaseCompute() {}
  virtual void postPhaseCompute() {}

  void run(const WorkerParams& params, int num_phases = 1) {
    dirCheck(params.input_path, params.output_path, true, params.force_write);
    vector<string> inputs(1, params.input_path);
    loadGraph(inputs);
    for (int phase = 1; phase <= num_phases; phase++) {
      global_phase_num = phase;
      prePhaseCompute();
      compute();
      postPhaseCompute();
    }
    dumpGraph(params.output_path);
  }

  void run(const MultiInputParams& params) {
    for (size_t i = 0; i < params.input_paths.size(); i++)
      dirCheck(params.input_paths[i], params.output_path, true, params.force_write);
    loadGraph(params.input_paths);
    global_phase_num = 1;
    compute();
    dumpGraph(params.output_path);
  }

 private:
  struct Part {
    Part() : buffer(NULL), final(NULL), active(0) {}
    VertexContainer vertices;
    vector<MessageContainer> inbox;  // aligned with vertices
    map<KeyT, size_t> index;         // id -> position in vertices
    MessageBufT* buffer;
    FinalT* final;
    int active;
  };

  static void destroy(VertexT* v) {
    v->VertexT::~VertexT();  // the vertex class has no virtual destructor
    VertexT::operator delete(v);
  }

  AggregatorT* aggOf(int rank) { return rank == 0 ? agg_ : copies_[rank - 1]; }

  // The aggregator classes have no virtual destructor either.
  void dropCopies() {
    for (size_t i = 0; i < copies_.size(); i++) {
      copies_[i]->AggregatorT::~AggregatorT();
      ::operator delete(copies_[i]);
    }
    copies_.clear();
  }

  // Makes rank the running worker: its id, its message batches and its copy
  // of the final aggregate.
  void enter(int rank) {
    _my_rank = rank;
    global_message_buffer = parts_[rank].buffer;
    global_agg = agg_ == NULL ? NULL : parts_[rank].final;
  }

  void loadGraph(const vector<string>& inputs) {
    // The master hands out the plain files largest first, each to the
    // worker with the fewest bytes so far.
    vector<pair<string, long long> > files;
    for (size_t i = 0; i < inputs.size(); i++) {
      vector<pair<string, long long> > more = standin_list_files(standin_local_path(inputs[i]));
      files.insert(files.end(), more.begin(), more.end());
    }
    vector<size_t> order(files.size());
    for (size_t i = 0; i < order.size(); i++) order[i] = i;
    for (size_t i = 1; i < order.size(); i++)
      for (size_t j = i; j > 0 && files[order[j]].second > files[order[j - 1]].second; j--)
        swap(order[j], order[j - 1]);
    vector<long long> bytes(workers_, 0);
    vector<vector<string> > assigned(workers_);
    for (size_t i = 0; i < order.size(); i++) {
      int least = 0;
      for (int r = 1; r < workers_; r++)
        if (bytes[r] < bytes[least]) least = r;
      bytes[least] += files[order[i]].second;
      assigned[least].push_back(files[order[i]].first);
    }

    // Each worker reads its files; then every vertex goes to the worker of
    // its id, ordered by source worker and then by reading order.
    vector<vector<VertexContainer> > kept(workers_, vector<VertexContainer>(workers_));
    vector<vector<ibinstream> > sent(workers_, vector<ibinstream>(workers_));
    for (int r = 0; r < workers_; r++) {
      enter(r);
      for (size_t f = 0; f < assigned[r].size(); f++) {
        BufferedReader reader(assigned[r][f].c_str(), getHdfsFS());
        while (char* line = reader.getLine()) {
          VertexT* v = toVertex(line);
          if (v == NULL) continue;
          int dest = hash_(v->id);
          if (dest == r) {
            kept[r][dest].push_back(v);
          } else {
            sent[r][dest] << *v;
            destroy(v);
          }
        }
      }
    }
    for (int d = 0; d < workers_; d++) {
      Part& part = parts_[d];
      for (int s = 0; s < workers_; s++) {
        if (s == d) {
          part.vertices.insert(part.vertices.end(), kept[s][d].begin(), kept[s][d].end());
          continue;
        }
        obinstream in(standin_copy_bytes(sent[s][d]), sent[s][d].size());
        while (!in.end()) {
          VertexT* v = new VertexT;
          in >> *v;
          part.vertices.push_back(v);
        }
      }
      part.inbox.assign(part.vertices.size(), MessageContainer());
      for (size_t i = 0; i < part.vertices.size(); i++) part.index[part.vertices[i]->id] = i;
      part.active = (int)part.vertices.size();
    }
    enter(0);
  }

  void compute() {
    global_step_num = 0;
    clearBits();
    char lastBits = 0;
    while (true) {
      ++global_step_num;
      int active = 0;
      int total = 0;
      for (int r = 0; r < workers_; r++) {
        active += parts_[r].active;
        total += (int)parts_[r].vertices.size();
      }
      global_vnum = total;
      global_active_vnum = active;
      if (getBit(FORCE_TERMINATE_ORBIT, lastBits)) break;
      bool wake = getBit(WAKE_ALL_ORBIT, lastBits) != 0;
      if (active == 0 && !getBit(HAS_MSG_ORBIT, lastBits) && !wake) break;
      clearBits();
      if (agg_ != NULL)
        for (int r = 0; r < workers_; r++) aggOf(r)->init();
      for (int r = 0; r < workers_; r++) computeOn(r, wake);
      if (combiner_ != NULL)
        for (int r = 0; r < workers_; r++) combineOn(r);
      exchangeMessages();
      if (agg_ != NULL) syncAggregates();
      enter(0);
      lastBits = global_bor_bitmap;
    }
    enter(0);
  }

  void computeOn(int rank, bool wake) {
    enter(rank);
    Part& part = parts_[rank];
    part.active = 0;
    for (size_t i = 0; i < part.vertices.size(); i++) {
      VertexT* v = part.vertices[i];
      MessageContainer& messages = part.inbox[i];
      if (!messages.empty() || wake) {
        v->activate();
        v->compute(messages);
        messages.clear();
      } else if (v->is_active()) {
        v->compute(messages);
      } else {
        continue;
      }
      if (agg_ != NULL) aggOf(rank)->stepPartial(v);
      if (v->is_active()) part.active++;
    }
  }

  // Per destination worker: sort by target id, then fold each run of
  // messages to one target into its first.
  static bool byTarget(const pair<KeyT, MessageT>& a, const pair<KeyT, MessageT>& b) {
    return a.first < b.first;
  }
  void combineOn(int rank) {
    enter(rank);
    for (int d = 0; d < workers_; d++) {
      typename MessageBufT::Batch& batch = parts_[rank].buffer->out[d];
      if (batch.empty()) continue;
      sort(batch.begin(), batch.end(), byTarget);
      typename MessageBufT::Batch folded;
      folded.push_back(batch[0]);
      for (size_t i = 1; i < batch.size(); i++) {
        if (batch[i].first == folded.back().first)
          combiner_->combine(folded.back().second, batch[i].second);
        else
          folded.push_back(batch[i]);
      }
      batch.swap(folded);
    }
  }

  void exchangeMessages() {
    for (int d = 0; d < workers_; d++) {
      Part& part = parts_[d];
      for (int s = 0; s < workers_; s++) {
        typename MessageBufT::Batch& batch = parts_[s].buffer->out[d];
        if (s == d) {
          deliver(part, batch);
        } else {
          ibinstream out;
          out << batch;
          obinstream in(standin_copy_bytes(out), out.size());
          typename MessageBufT::Batch received;
          in >> received;
          deliver(part, received);
        }
        batch.clear();
      }
    }
  }

  void deliver(Part& part, const typename MessageBufT::Batch& batch) {
    for (size_t i = 0; i < batch.size(); i++) {
      typename map<KeyT, size_t>::iterator it = part.index.find(batch[i].first);
      if (it != part.index.end()) part.inbox[it->second].push_back(batch[i].second);
    }
  }

  void syncAggregates() {
    AggregatorT* master = aggOf(0);
    for (int r = 1; r < workers_; r++) {
      ibinstream out;
      out << *aggOf(r)->finishPartial();
      obinstream in(standin_copy_bytes(out), out.size());
      PartialT partial;
      in >> partial;
      master->stepFinal(&partial);
    }
    *parts_[0].final = *master->finishFinal();
    for (int r = 1; r < workers_; r++) {
      ibinstream out;
      out << *parts_[0].final;
      obinstream in(standin_copy_bytes(out), out.size());
      in >> *parts_[r].final;
    }
  }

  void dumpGraph(const string& output_path) {
    for (int r = 0; r < workers_; r++) {
      enter(r);
      BufferedWriter* writer = new BufferedWriter(output_path.c_str(), getHdfsFS(), r);
      for (size_t i = 0; i < parts_[r].vertices.size(); i++) {
        writer->check();
        toline(parts_[r].vertices[i], *writer);
      }
      delete writer;
    }
    enter(0);
  }

  Worker(const Worker&);
  Worker& operator=(const Worker&);

  int workers_;
  vector<Part> parts_;
  vector<AggregatorT*> copies_;  // the other workers' aggregators
  Combiner<MessageT>* combiner_;
  AggregatorT* agg_;
  HashT hash_;
};

#endif
