// The main window in a German environment: its captions come from the carried catalog.
#include "src/w_DovUvavOdovaveva.h"
#include "tests/support/TestSupport.h"

#include "libs/jxkit/src/SupportStartup.h"
#include "platform/gettext/Gettext.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

class GermanWindow : public ::testing::Test {
protected:
    void SetUp() override {
        InitializeSupportUnits();
        Gettext::UseLanguage(QStringLiteral("de"));
        FWindow = std::make_unique<Tf_DovUvavOdovaveva>();
    }
    void TearDown() override {
        FWindow.reset();
        Gettext::UseLanguage(QStringLiteral("en"));
    }

    QString Text(const char* name) const {
        const QObject* control = FWindow->findChild<QObject*>(QLatin1String(name));
        if (const auto* label = qobject_cast<const QLabel*>(control))
            return label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(control))
            return button->text();
        if (const auto* group = qobject_cast<const QGroupBox*>(control))
            return group->title();
        ADD_FAILURE() << name;
        return QString();
    }

    std::unique_ptr<Tf_DovUvavOdovaveva> FWindow;
};

TEST_F(GermanWindow, ShowsTheTranslatedCaptionsAndTheVersion) {
    EXPECT_EQ(FWindow->windowTitle(),
              QStringLiteral("INI-Datei Formatter - [1.0.0.28 2014-06-28]"));
    EXPECT_EQ(Text("l_Filename"), QStringLiteral("Dateiname"));
    EXPECT_EQ(Text("l_Template"), QStringLiteral("Vorlagen-Datei"));
    EXPECT_EQ(Text("gb_SortSections"), QStringLiteral("Sektionen sortieren"));
    EXPECT_EQ(Text("gb_SortItems"), QStringLiteral("Einträge sortieren"));
    for (const char* kind : {"Sections", "Items"}) {
        const QByteArray prefix = QByteArray("rb_") + kind;
        EXPECT_EQ(Text((prefix + "Unsorted").constData()), QStringLiteral("Unsortiert"));
        EXPECT_EQ(Text((prefix + "Alpha").constData()), QStringLiteral("Alphabetisch"));
        EXPECT_EQ(Text((prefix + "ByTemplate").constData()), QStringLiteral("Nach einer Vorlage"));
    }
    EXPECT_EQ(Text("b_SaveAs"), QStringLiteral("Speichern unter ..."));
    EXPECT_EQ(Text("b_Close"), QStringLiteral("Schließen"));
    const auto* input = FWindow->findChild<QTabWidget*>(QStringLiteral("pc_Input"));
    EXPECT_EQ(input->tabText(0), QStringLiteral("Original"));
    EXPECT_EQ(input->tabText(1), QStringLiteral("Vorlage"));
    const auto* output = FWindow->findChild<QTabWidget*>(QStringLiteral("pc_Output"));
    EXPECT_EQ(output->tabText(0), QStringLiteral("Vorschau"));
}

} // namespace
