/*
 * Sends messages through one replaceable function pointer; while it is null they come back
 * unchanged.
 */
#include "platform/rtl/RtlTexts.h"

namespace {

TRtlTextTranslator& TheTranslator() {
    // Constant-initialised, so usable even during static start-up.
    static TRtlTextTranslator translator = nullptr;
    return translator;
}

} // namespace

void SetRtlTextTranslator(TRtlTextTranslator translator) {
    TheTranslator() = translator;
}

QString RtlText(const QString& text) {
    const TRtlTextTranslator translator = TheTranslator();
    return translator ? translator(text) : text;
}
