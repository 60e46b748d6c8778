// The one symbol the program looks up in its window library.
#include "src/u_WindowPartWidgets.h"

extern "C" Q_DECL_EXPORT IWindowPart* jxDovUvavOdovavevaWindowPart() {
    return &LinkedWindowPart();
}
