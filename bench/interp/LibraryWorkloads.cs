// Class-library loops that hot-fix code runs, for the class-library benchmark.
using System.Collections.Generic;
using System.Text;

namespace Workloads
{
    public static class Library
    {
        public static int Appends(int n)
        {
            var sb = new StringBuilder();
            for (int i = 0; i < n; i++) sb.Append(i).Append(',');
            return sb.Length;
        }

        public static List<int> MakeList(int n)
        {
            var list = new List<int>(n);
            for (int i = 0; i < n; i++) list.Add(i);
            return list;
        }

        public static long Foreach(List<int> list)
        {
            long sum = 0;
            foreach (int v in list) sum += v;
            return sum;
        }

        public static Dictionary<int, int> MakeDictionary(int n)
        {
            var map = new Dictionary<int, int>(n);
            for (int i = 0; i < n; i++) map[i] = i * 2;
            return map;
        }

        public static long Lookups(Dictionary<int, int> map, int n)
        {
            long sum = 0;
            int v;
            for (int i = 0; i < n; i++)
                if (map.TryGetValue(i, out v)) sum += v;
            return sum;
        }
    }
}
