#pragma once

// Two probes that hot-fix code calls to show it reaches native code.
class Interface {
  public:
    static void Test1();
    static void Test2();
};
