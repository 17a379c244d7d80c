# Writes a large C# source (many classes of branchy, call-heavy methods) for the reader
# benchmark. Usage: cmake -DOUT=file.cs -DCLASSES=n -P GenerateAssemblySource.cmake
set(text "using System;\nusing System.Collections.Generic;\n\nnamespace Bench\n{\n")
math(EXPR last "${CLASSES} - 1")
foreach(c RANGE ${last})
    string(APPEND text "    public class Worker${c}\n    {\n        int state;\n        static int[] table = { 1, 2, 3, 5, 8, 13, 21, 34, 55, 89 };\n")
    foreach(m RANGE 19)
        string(APPEND text "        public int Step${m}(int x, string s)
        {
            int sum = ${m};
            for (int i = 0; i < x; i++)
            {
                switch (i % 4)
                {
                    case 0: sum += i * ${c}; break;
                    case 1: sum -= s.Length; break;
                    case 2: sum ^= table[i % table.Length]; break;
                    default: sum += state; break;
                }
            }
            try
            {
                sum /= x - ${m};
            }
            catch (DivideByZeroException)
            {
                sum = -1;
            }
            var list = new List<int> { sum, x };
            state += list.Count;
            return sum + (s == \"step${m}\" ? 1 : 0);
        }
")
    endforeach()
    string(APPEND text "    }\n")
endforeach()
string(APPEND text "}\n")
file(WRITE ${OUT} "${text}")
