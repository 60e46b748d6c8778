// The widget side of u_jxTranslator: kept in its own target so that the text
// translation stays free of widgets.
#include "libs/jxkit/src/u_jxTranslator.h"

#include "platform/gettext/FormTranslation.h"

void TranslateForm(QObject* form, const QString& domain) {
    Gettext::TranslateComponent(form, domain);
}
