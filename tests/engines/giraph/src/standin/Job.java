package standin;

import java.io.File;
import java.io.IOException;
import java.lang.reflect.ParameterizedType;
import java.lang.reflect.Type;
import java.util.ArrayList;
import java.util.Collections;
import java.util.HashMap;
import java.util.Iterator;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.NoSuchElementException;
import org.apache.giraph.aggregators.Aggregator;
import org.apache.giraph.graph.AbstractComputation;
import org.apache.giraph.graph.DefaultVertex;
import org.apache.giraph.graph.Vertex;
import org.apache.giraph.io.VertexInputFormat;
import org.apache.giraph.io.VertexOutputFormat;
import org.apache.giraph.io.VertexReader;
import org.apache.giraph.io.VertexWriter;
import org.apache.giraph.master.MasterCompute;
import org.apache.hadoop.io.Writable;
import org.apache.hadoop.io.WritableComparable;

/**
 * One job on one worker with one thread. The rules it keeps are the
 * engine's:
 * - loading is superstep -1; loaded vertices are not halted, so all of them
 *   compute in superstep 0;
 * - the master computes before every superstep and once more after the last;
 * - a message sent in superstep s is delivered in s+1 only, serialised when
 *   sent and read back into one reused object per iteration;
 * - a halted vertex with messages wakes up, one without is skipped;
 * - a message to an unknown id creates that vertex with the default value;
 * - the job ends when every vertex is halted and no message is in flight;
 * - aggregated values of superstep s are read in s+1; superstep 0 reads the
 *   initial values.
 */
final class Job {
  /** A bound on supersteps, so that a program that never ends fails instead of hanging. */
  private static final long MAX_SUPERSTEPS = 100000;

  private final Class<?> computationClass;
  private final Class<?> masterClass;
  private final Class<?> inputFormatClass;
  private final Class<?> outputFormatClass;
  private final Class<?> idClass;
  private final Class<?> valueClass;
  private final Class<?> messageClass;

  private final Map<Object, Vertex<WritableComparable, Writable, Writable>> vertices =
      new LinkedHashMap<>();
  private Map<Object, List<byte[]>> inFlight = new LinkedHashMap<>();
  private final Map<String, AggregatorEntry> aggregators = new LinkedHashMap<>();
  private long superstep = -1;
  private boolean haltRequested = false;

  Job(Class<?> computationClass, Class<?> masterClass, Class<?> inputFormatClass,
      Class<?> outputFormatClass) {
    this.computationClass = requireSubclass(computationClass, AbstractComputation.class);
    this.masterClass = masterClass == null ? null : requireSubclass(masterClass, MasterCompute.class);
    this.inputFormatClass = requireSubclass(inputFormatClass, VertexInputFormat.class);
    this.outputFormatClass = requireSubclass(outputFormatClass, VertexOutputFormat.class);
    // The engine takes the id, value and message types from the computation's
    // type arguments, and makes objects of them by reflection.
    final Type[] arguments = computationTypeArguments(computationClass);
    idClass = rawClass(arguments[0]);
    valueClass = rawClass(arguments[1]);
    messageClass = rawClass(arguments[3]);
  }

  long run(File input, File outputDir) throws Exception {
    if (outputDir.exists()) {
      throw new IllegalStateException("output directory " + outputDir + " already exists");
    }
    final MasterCompute master =
        masterClass == null ? null : (MasterCompute) Bytes.newInstance(masterClass);
    if (master != null) {
      master.standinAttach(new Master());
      master.initialize();
    }
    load(input);
    for (superstep = 0;; superstep++) {
      if (superstep > 0) endFolds();
      if (master != null) master.compute();
      if (haltRequested || (allHalted() && inFlight.isEmpty())) break;
      if (superstep >= MAX_SUPERSTEPS) {
        throw new IllegalStateException("no end after " + MAX_SUPERSTEPS + " supersteps");
      }
      startFolds();
      computeSuperstep();
    }
    if (!outputDir.mkdirs()) throw new IOException("cannot make " + outputDir);
    write(new File(outputDir, "part-m-00000"));
    return superstep;
  }

  // ---- loading and writing ----

  @SuppressWarnings({"unchecked", "rawtypes"})
  private void load(File input) throws Exception {
    final VertexInputFormat format = (VertexInputFormat) Bytes.newInstance(inputFormatClass);
    final FileSplit split = new FileSplit(input);
    final OutputContext context = new OutputContext(null);
    final VertexReader reader = format.createVertexReader(split, context);
    reader.initialize(split, context);
    while (reader.nextVertex()) {
      final Vertex vertex = reader.getCurrentVertex();
      if (vertices.put(vertex.getId(), vertex) != null) {
        throw new IllegalStateException("vertex " + vertex.getId() + " is read twice");
      }
    }
    reader.close();
  }

  @SuppressWarnings({"unchecked", "rawtypes"})
  private void write(File file) throws Exception {
    final VertexOutputFormat format = (VertexOutputFormat) Bytes.newInstance(outputFormatClass);
    final OutputContext context = new OutputContext(file);
    final VertexWriter writer = format.createVertexWriter(context);
    writer.initialize(context);
    for (Vertex vertex : vertices.values()) writer.writeVertex(vertex);
    writer.close(context);
  }

  // ---- supersteps ----

  private boolean allHalted() {
    for (Vertex<?, ?, ?> vertex : vertices.values()) {
      if (!vertex.isHalted()) return false;
    }
    return true;
  }

  @SuppressWarnings({"unchecked", "rawtypes"})
  private void computeSuperstep() throws IOException {
    final Map<Object, List<byte[]>> delivered = inFlight;
    inFlight = new LinkedHashMap<>();
    for (Object id : delivered.keySet()) {
      if (!vertices.containsKey(id)) {
        final Vertex vertex = new DefaultVertex();
        vertex.initialize((WritableComparable) id, (Writable) Bytes.newInstance(valueClass));
        vertices.put(id, vertex);
      }
    }
    final AbstractComputation computation =
        (AbstractComputation) Bytes.newInstance(computationClass);
    computation.standinAttach(new Worker());
    computation.preSuperstep();
    for (Vertex vertex : vertices.values()) {
      final List<byte[]> messages = delivered.getOrDefault(vertex.getId(), Collections.emptyList());
      if (vertex.isHalted() && !messages.isEmpty()) vertex.wakeUp();
      if (vertex.isHalted()) continue;
      computation.compute(vertex, new Messages(messages));
    }
    computation.postSuperstep();
  }

  /** The messages of one vertex, read back into one object per iteration. */
  private final class Messages implements Iterable<Writable> {
    private final List<byte[]> messages;

    Messages(List<byte[]> messages) {
      this.messages = messages;
    }

    @Override
    public Iterator<Writable> iterator() {
      return new Iterator<Writable>() {
        private final Writable representative = (Writable) Bytes.newInstance(messageClass);
        private int next = 0;

        @Override
        public boolean hasNext() {
          return next < messages.size();
        }

        @Override
        public Writable next() {
          if (!hasNext()) throw new NoSuchElementException();
          try {
            new Bytes.Reader(messages.get(next++)).readInto(representative);
          } catch (IOException e) {
            throw new java.io.UncheckedIOException(e);
          }
          return representative;
        }
      };
    }
  }

  private final class Worker implements WorkerServices {
    /** Every vertex of the worker reads the same received copy of a value. */
    private final Map<String, Writable> received = new HashMap<>();

    Worker() {
      for (Map.Entry<String, AggregatorEntry> entry : aggregators.entrySet()) {
        received.put(entry.getKey(), Bytes.copy(entry.getValue().value));
      }
    }

    @Override
    public long superstep() {
      return superstep;
    }

    @Override
    public void sendMessage(Writable id, Writable message) {
      final Object target = Bytes.read(idClass.asSubclass(Writable.class), Bytes.toBytes(id));
      inFlight.computeIfAbsent(target, k -> new ArrayList<>()).add(Bytes.toBytes(message));
    }

    @Override
    public void aggregate(String name, Writable value) {
      final AggregatorEntry entry = aggregators.get(name);
      if (entry == null) {
        throw new IllegalStateException("aggregate: aggregator " + name + " not registered");
      }
      entry.fold(Bytes.copy(value));
    }

    @Override
    public Writable aggregatedValue(String name) {
      return received.get(name);
    }
  }

  // ---- aggregators ----

  private static final class AggregatorEntry {
    final Aggregator<Writable> aggregator;
    final boolean persistent;
    /** The value read in the running superstep: the fold of the previous one. */
    Writable value;

    @SuppressWarnings("unchecked")
    AggregatorEntry(Class<?> type, boolean persistent) {
      aggregator = (Aggregator<Writable>) Bytes.newInstance(type);
      this.persistent = persistent;
      value = aggregator.createInitialValue();
    }

    void fold(Writable contribution) {
      aggregator.aggregate(contribution);
    }
  }

  /** Before the workers run: a fold starts from the initial value, or from the last when persistent. */
  private void startFolds() {
    for (AggregatorEntry entry : aggregators.values()) {
      if (entry.persistent) {
        entry.aggregator.setAggregatedValue(Bytes.copy(entry.value));
      } else {
        entry.aggregator.reset();
      }
    }
  }

  /** After the workers ran: what they folded becomes the value of the next superstep. */
  private void endFolds() {
    for (AggregatorEntry entry : aggregators.values()) {
      entry.value = Bytes.copy(entry.aggregator.getAggregatedValue());
    }
  }

  private final class Master implements MasterServices {
    @Override
    public long superstep() {
      return superstep;
    }

    @Override
    public void haltComputation() {
      haltRequested = true;
    }

    @Override
    public boolean register(String name, Class<? extends Aggregator<?>> type, boolean persistent) {
      if (!aggregators.containsKey(name)) aggregators.put(name, new AggregatorEntry(type, persistent));
      return true;
    }

    @Override
    public Writable aggregatedValue(String name) {
      final AggregatorEntry entry = aggregators.get(name);
      return entry == null ? null : entry.value;
    }

    @Override
    public void setAggregatedValue(String name, Writable value) {
      final AggregatorEntry entry = aggregators.get(name);
      if (entry == null) {
        throw new IllegalStateException("setAggregatedValue: aggregator " + name + " not registered");
      }
      entry.value = Bytes.copy(value);
    }
  }

  // ---- reflection ----

  private static Class<?> requireSubclass(Class<?> type, Class<?> base) {
    if (!base.isAssignableFrom(type)) {
      throw new IllegalArgumentException(type.getName() + " is not a " + base.getName());
    }
    return type;
  }

  /** The type arguments (I, V, E, M1, M2) with which the class extends AbstractComputation. */
  private static Type[] computationTypeArguments(Class<?> type) {
    for (Class<?> c = type; c != null; c = c.getSuperclass()) {
      final Type parent = c.getGenericSuperclass();
      if (!(parent instanceof ParameterizedType)) continue;
      final ParameterizedType p = (ParameterizedType) parent;
      final Class<?> raw = (Class<?>) p.getRawType();
      if (raw.getPackageName().equals("org.apache.giraph.graph")
          && AbstractComputation.class.isAssignableFrom(raw)) {
        return p.getActualTypeArguments();
      }
    }
    throw new IllegalArgumentException(type.getName() + " names no type arguments of its computation");
  }

  private static Class<?> rawClass(Type type) {
    if (type instanceof Class) return (Class<?>) type;
    if (type instanceof ParameterizedType) return (Class<?>) ((ParameterizedType) type).getRawType();
    throw new IllegalArgumentException("type argument " + type + " is not a class");
  }
}
