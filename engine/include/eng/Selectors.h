#pragma once
// Member-function callback types. Callbacks are member functions of a target
// object; the engine keeps the target alive while it calls them.
#include "eng/Ref.h"

namespace eng {

class Node;

using SEL_CallFunc = void (Ref::*)();
using SEL_CallFuncN = void (Ref::*)(Node*);
using SEL_CallFuncND = void (Ref::*)(Node*, void*);
using SEL_CallFuncO = void (Ref::*)(Ref*);
using SEL_MenuHandler = void (Ref::*)(Ref*);

#define ENG_CALLFUNC(method) static_cast<::eng::SEL_CallFunc>(&method)
#define ENG_CALLFUNCN(method) static_cast<::eng::SEL_CallFuncN>(&method)
#define ENG_CALLFUNCND(method) static_cast<::eng::SEL_CallFuncND>(&method)
#define ENG_CALLFUNCO(method) static_cast<::eng::SEL_CallFuncO>(&method)
#define ENG_MENU(method) static_cast<::eng::SEL_MenuHandler>(&method)

}  // namespace eng
