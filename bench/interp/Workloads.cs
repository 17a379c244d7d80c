// Workloads that the execution benchmark runs through the interpreter, each a static method
// taking its size and returning a number that shows the work was done.
using System;
using System.Collections.Generic;
using System.Text;

namespace Workloads
{
    public interface IShape
    {
        int Area();
    }

    public class Square : IShape
    {
        int side;
        public Square(int side) { this.side = side; }
        public int Area() { return side * side; }
    }

    public class Rect : IShape
    {
        int w, h;
        public Rect(int w, int h) { this.w = w; this.h = h; }
        public int Area() { return w * h; }
    }

    public class Animal
    {
        public virtual int Legs() { return 0; }
    }

    public class Dog : Animal
    {
        public override int Legs() { return 4; }
    }

    public class Bird : Animal
    {
        public override int Legs() { return 2; }
    }

    public class Spider : Animal
    {
        public override int Legs() { return 8; }
    }

    // What a frame timer's callback does: count the ticks it was given.
    public class Ticker
    {
        public int ticks;
        public void Tick() { ticks++; }
    }

    public struct Particle
    {
        public int X, Y, Speed;
    }

    public static class Run
    {
        public static int Fib(int n) { return n < 2 ? n : Fib(n - 1) + Fib(n - 2); }

        public static int Loop(int n)
        {
            int acc = 0;
            for (int i = 0; i < n; i++) acc = acc * 31 + (i ^ (i >> 3));
            return acc;
        }

        public static long ArrayFillAndSum(int n)
        {
            int[] items = new int[n];
            for (int i = 0; i < n; i++) items[i] = i * 3;
            long sum = 0;
            for (int i = 0; i < items.Length; i++) sum += items[i];
            return sum;
        }

        public static int InterfaceCalls(int n)
        {
            IShape[] shapes = { new Square(3), new Rect(2, 5) };
            int total = 0;
            for (int i = 0; i < n; i++) total += shapes[i & 1].Area();
            return total;
        }

        public static int Dictionary(int n)
        {
            Dictionary<int, int> map = new Dictionary<int, int>();
            for (int i = 0; i < n; i++) map[i * 7] = i;
            int found = 0;
            for (int i = 0; i < n * 2; i++)
            {
                int v;
                if (map.TryGetValue(i, out v)) found += v;
            }
            return found;
        }

        public static int VirtualCalls(int n)
        {
            Animal[] all = { new Dog(), new Bird() };
            int total = 0;
            for (int i = 0; i < n; i++) total += all[i & 1].Legs();
            return total;
        }

        // A site that meets three receiver types in turn, picked by a remainder.
        public static int ThreeTypeCalls(int n)
        {
            Animal[] all = { new Dog(), new Bird(), new Spider() };
            int total = 0;
            for (int i = 0; i < n; i++) total += all[i % 3].Legs();
            return total;
        }

        static int ticks;

        public static int StaticFields(int n)
        {
            ticks = 0;
            for (int i = 0; i < n; i++) ticks++;
            return ticks;
        }

        // A delegate of the client's own callback type, over an interpreted method.
        public static int CallbackCalls(int n)
        {
            Ticker ticker = new Ticker();
            QOR_FrameTimer.OnTick0 tick = ticker.Tick;
            for (int i = 0; i < n; i++) tick();
            return ticker.ticks;
        }

        public static int ListForeach(int n)
        {
            List<int> items = new List<int>();
            for (int i = 0; i < n; i++) items.Add(i);
            int sum = 0;
            foreach (int v in items) sum += v & 15;
            return sum;
        }

        public static int StringBuilderAppends(int n)
        {
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < n; i++)
            {
                text.Append(i);
                text.Append(',');
            }
            return text.Length;
        }

        static int Fail(int i)
        {
            throw new InvalidOperationException("bad " + i);
        }

        public static int CatchInALoop(int n)
        {
            int caught = 0;
            for (int i = 0; i < n; i++)
            {
                try { Fail(i); }
                catch (InvalidOperationException) { caught++; }
            }
            return caught;
        }

        static int Twice(int v) { return v * 2; }

        public static int DelegateCalls(int n)
        {
            Func<int, int> step = Twice;
            int total = 0;
            for (int i = 0; i < n; i++) total += step(i & 7);
            return total;
        }

        public static int StringBuilding(int n)
        {
            string text = "";
            for (int i = 0; i < n; i++) text = text + i + ",";
            return text.Length;
        }

        public static int StructArray(int n)
        {
            Particle[] all = new Particle[n];
            for (int i = 0; i < n; i++)
            {
                all[i].X = i;
                all[i].Speed = i & 7;
            }
            int sum = 0;
            for (int step = 0; step < 4; step++)
                for (int i = 0; i < n; i++)
                {
                    Particle p = all[i];
                    p.Y += p.Speed;
                    all[i] = p;
                    sum += p.Y;
                }
            return sum;
        }
    }
}
