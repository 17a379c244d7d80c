// Loads an assembly through reflection under the runtime that runs this program, for the
// yardstick of the interpreter's load: "LoadRunner.exe PATH REPEATS" reads every type, method
// and body once, and prints what the process grew by in bytes and the median milliseconds of
// REPEATS further loads.
using System;
using System.Diagnostics;
using System.IO;
using System.Reflection;

public static class LoadRunner
{
    const BindingFlags All = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance |
                             BindingFlags.Static | BindingFlags.DeclaredOnly;

    static long Resident()
    {
        foreach (string line in File.ReadAllLines("/proc/self/status"))
            if (line.StartsWith("VmRSS:"))
                return long.Parse(line.Substring(6).Trim().Split(' ')[0]) * 1024;
        return 0;
    }

    // Every body's instructions, so that the load reaches what the interpreter's load reads.
    static long Load(byte[] image)
    {
        long bytes = 0;
        Assembly assembly = Assembly.Load(image);
        foreach (Type type in assembly.GetTypes())
        {
            foreach (FieldInfo field in type.GetFields(All)) bytes += field.Name.Length;
            foreach (ConstructorInfo ctor in type.GetConstructors(All))
            {
                MethodBody body = ctor.GetMethodBody();
                if (body != null) bytes += body.GetILAsByteArray().Length;
            }
            foreach (MethodInfo method in type.GetMethods(All))
            {
                method.GetParameters();
                MethodBody body = method.GetMethodBody();
                if (body != null) bytes += body.GetILAsByteArray().Length + body.LocalVariables.Count;
            }
        }
        return bytes;
    }

    public static int Main(string[] args)
    {
        byte[] image = File.ReadAllBytes(args[0]);
        int repeats = int.Parse(args[1]);
        GC.Collect();
        long before = Resident();
        long read = Load(image);
        GC.Collect();
        long grown = Resident() - before;
        double[] times = new double[repeats];
        for (int i = 0; i < repeats; i++)
        {
            Stopwatch watch = Stopwatch.StartNew();
            Load(image);
            times[i] = watch.Elapsed.TotalMilliseconds;
        }
        Array.Sort(times);
        Console.WriteLine(read + " " + grown + " " + times[repeats / 2].ToString("R"));
        return 0;
    }
}
