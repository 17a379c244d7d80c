// Times one workload of Workloads.dll under the runtime that runs this program, for the
// interpreter benchmark's yardstick: "WorkloadRunner.exe NAME SIZE REPEATS" prints the result
// and the median milliseconds of REPEATS runs after one warm-up run.
using System;
using System.Diagnostics;
using System.Reflection;

public static class WorkloadRunner
{
    public static int Main(string[] args)
    {
        MethodInfo method = typeof(Workloads.Run).GetMethod(args[0]);
        object[] size = { int.Parse(args[1]) };
        int repeats = int.Parse(args[2]);
        object result = method.Invoke(null, size);
        double[] times = new double[repeats];
        for (int i = 0; i < repeats; i++)
        {
            Stopwatch watch = Stopwatch.StartNew();
            result = method.Invoke(null, size);
            times[i] = watch.Elapsed.TotalMilliseconds;
        }
        Array.Sort(times);
        Console.WriteLine(result + " " + times[repeats / 2].ToString("R"));
        return 0;
    }
}
