import com.google.common.collect.Lists;
import java.io.DataInput;
import java.io.DataOutput;
import java.io.IOException;
import java.util.List;
import org.apache.giraph.aggregators.*;
import org.apache.giraph.edge.Edge;
import org.apache.giraph.edge.EdgeFactory;
import org.apache.giraph.graph.BasicComputation;
import org.apache.giraph.graph.Vertex;
import org.apache.giraph.io.formats.*;
import org.apache.giraph.master.DefaultMasterCompute;
import org.apache.hadoop.io.BooleanWritable;
import org.apache.hadoop.io.DoubleWritable;
import org.apache.hadoop.io.FloatWritable;
import org.apache.hadoop.io.IntWritable;
import org.apache.hadoop.io.LongWritable;
import org.apache.hadoop.io.NullWritable;
import org.apache.hadoop.io.Text;
import org.apache.hadoop.io.Writable;
import org.apache.hadoop.mapreduce.InputSplit;
import org.apache.hadoop.mapreduce.TaskAttemptContext;
import org.json.JSONArray;
import org.json.JSONException;
class Sssp {
public static class AggData implements Writable
{
  BooleanWritable agg_g_v_X427;
  public AggData()
  {
    this.agg_g_v_X427 = new BooleanWritable();
  }
  public void write(DataOutput out) throws IOException
  {
    agg_g_v_X427.write(out);
  }
  public void readFields(DataInput in) throws IOException
  {
    agg_g_v_X427.readFields(in);
  }
};
public static class MsgData implements Writable
{
  IntWritable agg_X424;
  public MsgData()
  {
    this.agg_X424 = new IntWritable();
  }
  public void write(DataOutput out) throws IOException
  {
    agg_X424.write(out);
  }
  public void readFields(DataInput in) throws IOException
  {
    agg_X424.readFields(in);
  }
};
public static class VertData implements Writable
{
  IntWritable phase_sssp;
  IntWritable subphase_sssp;
  IntWritable step_sssp;
  BooleanWritable notchanged;
  IntWritable val;
  IntWritable data_g_v_X427_dist_X41a_prev;
  IntWritable data_g_v_X427_dist_X41a_curr;
  public VertData()
  {
    this.phase_sssp = new IntWritable();
    this.subphase_sssp = new IntWritable();
    this.step_sssp = new IntWritable();
    this.notchanged = new BooleanWritable();
    this.val = new IntWritable();
    this.data_g_v_X427_dist_X41a_prev = new IntWritable();
    this.data_g_v_X427_dist_X41a_curr = new IntWritable();
  }
  public void write(DataOutput out) throws IOException
  {
    phase_sssp.write(out);
    subphase_sssp.write(out);
    step_sssp.write(out);
    notchanged.write(out);
    val.write(out);
    data_g_v_X427_dist_X41a_prev.write(out);
    data_g_v_X427_dist_X41a_curr.write(out);
  }
  public void readFields(DataInput in) throws IOException
  {
    phase_sssp.readFields(in);
    subphase_sssp.readFields(in);
    step_sssp.readFields(in);
    notchanged.readFields(in);
    val.readFields(in);
    data_g_v_X427_dist_X41a_prev.readFields(in);
    data_g_v_X427_dist_X41a_curr.readFields(in);
  }
};
public static class MasterComputation extends DefaultMasterCompute
{
  public void initialize() throws InstantiationException, IllegalAccessException
  {
    registerAggregator("agg_g_v_X427", BooleanAndAggregator.class);
  }
  public void compute()
  {
  }
};
public static class VertexComputation extends BasicComputation<IntWritable,VertData,IntWritable,MsgData>
{
  public void compute(Vertex<IntWritable, VertData, IntWritable> vertex, Iterable<MsgData> messages)
  {
    VertData _v = vertex.getValue();
    boolean doagain = false;
    if (getSuperstep() + 1 == 1)
    {
      _v.phase_sssp = new IntWritable(0);
      _v.subphase_sssp = new IntWritable(0);
    }
    do {
      doagain = false;
      switch (((_v.phase_sssp).get()) * 10 + ((_v.subphase_sssp).get()))
      {
      case 0:
        {
          int var_X429;
          {
            _v.step_sssp = new IntWritable(0);
            var_X429 = (((vertex.getId()).get() == 0)? 0: 99999999);
            _v.data_g_v_X427_dist_X41a_curr = new IntWritable(var_X429);
          }
          if (true)
          {
            _v.phase_sssp = new IntWritable(0);
            _v.subphase_sssp = new IntWritable(1);
            {
              _v.notchanged = new BooleanWritable(false);
              doagain = true;
            }
            break;
          }
        }
        break;
      case 1:
        {
          boolean agg_g_v_X427;
          {
            agg_g_v_X427 = (_v.notchanged).get();
          }
          if ((((_v.step_sssp).get() > 0) && agg_g_v_X427))
          {
            vertex.voteToHalt();
            {
              _v.data_g_v_X427_dist_X41a_prev = new IntWritable((_v.data_g_v_X427_dist_X41a_curr).get());
              _v.phase_sssp = new IntWritable(0);
              _v.subphase_sssp = new IntWritable(2);
            }
            break;
          }
          if (true)
          {
            _v.phase_sssp = new IntWritable(0);
            _v.subphase_sssp = new IntWritable(2);
            {
              _v.data_g_v_X427_dist_X41a_prev = new IntWritable((_v.data_g_v_X427_dist_X41a_curr).get());
              {
                
                for (Edge<IntWritable, IntWritable> edge : vertex.getEdges())
                  {
                    MsgData msg;
                    msg = new MsgData();
                    msg.agg_X424 = new IntWritable(((_v.data_g_v_X427_dist_X41a_prev).get() + (edge.getValue()).get()));
                    sendMessage(edge.getTargetVertexId(), msg);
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
            _v.step_sssp = new IntWritable(((_v.step_sssp).get() + 1));
            {
              agg_X424 = 99999999 /* UNIT_MIN */;
              for (MsgData msg : messages)
              {
                agg_X424 = Math.min(agg_X424, (msg.agg_X424).get());
              }
            }
            var_X428 = Math.min((_v.data_g_v_X427_dist_X41a_prev).get(), agg_X424);
            _v.data_g_v_X427_dist_X41a_curr = new IntWritable(var_X428);
          }
          if (true)
          {
            _v.phase_sssp = new IntWritable(0);
            _v.subphase_sssp = new IntWritable(1);
            {
              _v.notchanged = new BooleanWritable((((_v.data_g_v_X427_dist_X41a_prev).get() == (_v.data_g_v_X427_dist_X41a_curr).get())));
              doagain = true;
            }
            break;
          }
        }
        break;
      }
    } while (doagain);
    vertex.setValue(_v);
  }
};
  public static class InputFormat extends TextVertexInputFormat<IntWritable, VertData, IntWritable> {
    @Override public TextVertexReader createVertexReader(InputSplit split, TaskAttemptContext context) {
      return new VertexReader();
    }
    class VertexReader extends TextVertexReaderFromEachLineProcessedHandlingExceptions<JSONArray, JSONException> {
      @Override protected JSONArray preprocessLine(Text line) throws JSONException {
        return new JSONArray(line.toString());
      }
      @Override protected IntWritable getId(JSONArray jsonVertex) throws JSONException, IOException {
        return new IntWritable(jsonVertex.getInt(0));
      }
      @Override protected VertData getValue(JSONArray jsonVertex) throws JSONException, IOException {
        VertData ret = new VertData();
        ret.val = new IntWritable(jsonVertex.getInt(1));

        return ret;
      }
      @Override protected Iterable<Edge<IntWritable, IntWritable>> getEdges(JSONArray jsonVertex) throws JSONException, IOException {
        JSONArray jsonEdgeArray = jsonVertex.getJSONArray(2);
        List<Edge<IntWritable, IntWritable>> edges = Lists.newArrayListWithCapacity(jsonEdgeArray.length());
        for (int i = 0; i < jsonEdgeArray.length(); ++i) {
          JSONArray jsonEdge = jsonEdgeArray.getJSONArray(i);
          edges.add(EdgeFactory.create(new IntWritable (jsonEdge.getInt(0)), new IntWritable(jsonEdge.getInt(1))));
        }
        return edges;
      }
      @Override protected Vertex<IntWritable, VertData, IntWritable>handleException(Text line, JSONArray jsonVertex, JSONException e) {
        throw new IllegalArgumentException("Couldn't get vertex from line " + line, e);
      }
    }
  }
  public static class OutputFormat extends TextVertexOutputFormat<IntWritable, VertData, IntWritable> {
    @Override public TextVertexWriter createVertexWriter(TaskAttemptContext context) {
      return new VertexWriter();
    }
    private class VertexWriter extends TextVertexWriterToEachLine {
      @Override public Text convertVertexToLine(Vertex<IntWritable, VertData, IntWritable> vertex) throws IOException {
        return new Text("" + vertex.getId().get()
          + " " + vertex.getValue().data_g_v_X427_dist_X41a_prev.get()
          );
      }
    }
  }
}
