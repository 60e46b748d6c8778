/*
 * Hands the toolkit's texts to the Gettext lookup for resource strings.
 */
#include "platform/toolkit/ToolkitTexts.h"

#include "platform/gettext/Gettext.h"

QString ToolkitText(const QString& text) {
    return Gettext::TranslateResourceString(text);
}
