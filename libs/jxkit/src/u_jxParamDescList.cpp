/*
 * Renders one positional parameter slot for the synopsis and the help.
 */
#include "libs/jxkit/src/u_jxParamDescList.h"

QString TParamDesc::GetCmdMask() const {
    QString mask = FName;
    if (FMaxCount > 1)
        mask += QStringLiteral("...");
    if (FMinCount == 0)
        mask = u'[' + mask + u']';
    return mask;
}

QString TParamDesc::GetDescription(int indent) const {
    // A 4-character name with indent 10 gets 3 blanks.
    const qsizetype blanks = qsizetype(indent) - FName.size() - 3;
    return FName + (blanks > 0 ? QString(blanks, u' ') : QString()) + QStringLiteral(" : ") +
           FDescription;
}
