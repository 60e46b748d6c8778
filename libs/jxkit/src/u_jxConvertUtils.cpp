/*
 * Keeps the letters for yes and no in one record, looks up their translations and asserts that
 * each is one character long. The start-up routine runs this check until it has passed once; the
 * getters read the record without triggering it.
 */
#include "libs/jxkit/src/u_jxConvertUtils.h"

#include "libs/jxkit/src/u_jxTranslator.h"
#include "platform/rtl/Exceptions.h"

namespace {

// The fixed source location the assertion names.
constexpr const char* kUnitName = "u_jxConvertUtils";
constexpr int kCheckLine = 47;

struct Answers {
    QString yes = QStringLiteral("Y");
    QString no = QStringLiteral("N");
    bool checked = false;
};

Answers& TheAnswers() {
    static Answers answers;
    return answers;
}

// Getting the msgid back means there is no translation: "Y(es)" unchanged gives "Y", not the
// five-character key.
QString OneLetter(const QString& msgid, const QString& fallBack) {
    const QString translated = TranslateDomain(msgid, QString(kJxKitDomain));
    return translated == msgid ? fallBack : translated;
}

void AssertOneLetter(const QString& english, const QString& letter) {
    // size() counts UTF-16 units, so an empty text and a character outside the basic plane both
    // fail.
    Assert(letter.size() == 1,
           QStringLiteral("Translator error: One letter translation for \"") + english +
               QStringLiteral("\" (\"") + letter + QStringLiteral("\") is not a single letter."),
           kUnitName, kCheckLine);
}

} // namespace

QString YesLetter() {
    return TheAnswers().yes;
}
QString NoLetter() {
    return TheAnswers().no;
}

void CheckOneLetterAnswers() {
    Answers& answers = TheAnswers();
    answers.yes = OneLetter(QStringLiteral("Y(es)"), QStringLiteral("Y"));
    AssertOneLetter(QStringLiteral("Y"), answers.yes);
    answers.no = OneLetter(QStringLiteral("N(o)"), QStringLiteral("N"));
    AssertOneLetter(QStringLiteral("N"), answers.no);
}

void InitializeConvertUtils() {
    if (TheAnswers().checked)
        return;
    CheckOneLetterAnswers();
    // Set last, so a check that raises is repeated by the next call.
    TheAnswers().checked = true;
}
