#pragma once

#include <string>

class IlMethodBody;
class IlMethodDef;

// The evaluation stack's height at every instruction of a body, as a verifier follows it: every
// road into an instruction must agree, no instruction may take more than the stack holds, a
// return leaves exactly the result, and the code must not run past its end. Damaged bodies that
// break these rules would otherwise run away.
class IlStackHeights {
  public:
    // The first defect found, or the empty text for a sound body.
    static std::string check(const IlMethodDef& method, const IlMethodBody& body);
};
