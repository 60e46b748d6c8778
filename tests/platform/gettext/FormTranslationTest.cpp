/*
 * Checks that a form and what it holds are translated in place from a gettext catalog, that
 * excluded classes and properties are left alone, and that a refused catalog is reported in a
 * message box. The fixture compiles a small German catalog into a temporary folder, binds the
 * domain to it and selects the language; each test then builds widgets, translates them and reads
 * their texts back. Domain, language, exclusions and reporter belong to the process, so tests put
 * back what would disturb others.
 */
#include "platform/gettext/FormTranslation.h"

#include "platform/gettext/FormExclusions.h"
#include "platform/gettext/Gettext.h"
#include "tests/platform/gettext/GettextTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const QString kDomain = QStringLiteral("forms");

// Gives each test a German catalog for kDomain. "Gamma" and "third line" have no entry in it, so
// the tests can see that unknown texts stay as they are.
class FormTranslation : public ::testing::Test {
protected:
    void SetUp() override {
        // Catalogs are looked up as root/language/LC_MESSAGES/domain.mo, and only the root is
        // passed to BindTextDomain.
        const QString folder = FDir.Path() + QStringLiteral("/de/LC_MESSAGES");
        QDir().mkpath(folder);
        WriteBytes(folder + QStringLiteral("/forms.mo"),
                   CompilePo(PoText({QStringLiteral("Alpha"), QStringLiteral("Alfa"),
                                     QStringLiteral("Beta"), QStringLiteral("Bet"),
                                     QStringLiteral("first line"), QStringLiteral("erste Zeile"),
                                     QStringLiteral("second line"), QStringLiteral("zweite Zeile"),
                                     QStringLiteral("Open"), QStringLiteral("Öffnen"),
                                     QStringLiteral("Header"), QStringLiteral("Kopf")})));
        Gettext::BindTextDomain(kDomain, FDir.Path());
        Gettext::UseLanguage(QStringLiteral("de"));
    }
    // The language outlives the fixture, so it goes back to "C", which means untranslated texts.
    void TearDown() override { Gettext::UseLanguage(QStringLiteral("C")); }

    TempDir FDir;
};

TEST_F(FormTranslation, ItemsLinesActionsAndPropertiesOfTheWholeTree) {
    QWidget form;
    // The object name and the style sheet below hold a text that the catalog does translate, which
    // proves that they are skipped and not merely unknown.
    form.setObjectName(QStringLiteral("Alpha"));
    auto* combo = new QComboBox(&form);
    combo->addItems({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
    auto* view = new QPlainTextEdit(&form);
    // The catalog has no entry for the whole text, only for two of its lines, so the result shows
    // that each line is looked up by itself.
    view->setPlainText(QStringLiteral("first line\nsecond line\nthird line"));
    auto* edit = new QLineEdit(&form);
    edit->setPlaceholderText(QStringLiteral("Beta"));
    edit->setStyleSheet(QStringLiteral("Alpha"));
    auto* action = new QAction(QStringLiteral("Open"), &form);
    auto* tree = new QTreeWidget(&form);
    tree->setHeaderLabels({QStringLiteral("Header")});
    new QTreeWidgetItem(tree, {QStringLiteral("Alpha")});

    Gettext::TranslateComponent(&form, kDomain);

    EXPECT_EQ(form.objectName(), QStringLiteral("Alpha"));
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Alfa"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Bet"));
    EXPECT_EQ(combo->itemText(2), QStringLiteral("Gamma"));
    EXPECT_EQ(view->toPlainText(), QStringLiteral("erste Zeile\nzweite Zeile\nthird line"));
    EXPECT_EQ(edit->placeholderText(), QStringLiteral("Bet"));
    EXPECT_EQ(edit->styleSheet(), QStringLiteral("Alpha"));
    EXPECT_EQ(action->text(), QStringLiteral("Öffnen"));
    EXPECT_EQ(tree->headerItem()->text(0), QStringLiteral("Kopf"));
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Alfa"));
}

TEST_F(FormTranslation, ExcludedClassesAndPropertiesStayAsWritten) {
    // Exclusions last for the process: classes that no other test here translates.
    QWidget form;
    auto* kept = new QLabel(QStringLiteral("Alpha"), &form);
    kept->setToolTip(QStringLiteral("Beta"));
    auto* box = new QCheckBox(QStringLiteral("Alpha"), &form);
    box->setToolTip(QStringLiteral("Beta"));
    // The first call adds the class and returns true; a repeated one finds it already there and
    // returns false.
    EXPECT_TRUE(Gettext::IgnoreClass(QStringLiteral("QCheckBox")));
    EXPECT_FALSE(Gettext::IgnoreClass(QStringLiteral("QCheckBox")));
    // The property is toolTip in Qt, so the capitals check that case is ignored. Only this
    // property is excluded: the label's text is still translated.
    Gettext::IgnoreClassProperty(QStringLiteral("QLabel"), QStringLiteral("TOOLTIP"));

    Gettext::TranslateComponent(&form, kDomain);

    EXPECT_EQ(kept->text(), QStringLiteral("Alfa"));
    EXPECT_EQ(kept->toolTip(), QStringLiteral("Beta"));
    EXPECT_EQ(box->text(), QStringLiteral("Alpha"));
    EXPECT_EQ(box->toolTip(), QStringLiteral("Beta"));
}

TEST_F(FormTranslation, AnEmptyDomainMeansTheCurrentOne) {
    QPushButton label(QStringLiteral("Alpha"));
    Gettext::TextDomain(kDomain);
    Gettext::TranslateComponent(&label);
    // The current domain is shared by the whole process, so it is put back before the check.
    Gettext::TextDomain(QStringLiteral("default"));
    EXPECT_EQ(label.text(), QStringLiteral("Alfa"));
}

TEST(WidgetProblemReporter, ShowsAMessageBoxTitledLocalizationProblem) {
    TempDir dir;
    const QString folder = dir.Path() + QStringLiteral("/de/LC_MESSAGES");
    QDir().mkpath(folder);
    // The declared charset is not UTF-8, so the catalog is refused on its first use, and that
    // raises the problem to be shown.
    WriteBytes(folder + QStringLiteral("/latin.mo"),
               CompilePo(PoText({QStringLiteral("a"), QStringLiteral("b")},
                                QStringLiteral("ISO-8859-1"))));
    Gettext::BindTextDomain(QStringLiteral("latin"), dir.Path());
    Gettext::UseLanguage(QStringLiteral("de"));
    Gettext::InstallWidgetProblemReporter([] { return true; });

    QString title, text;
    // The box is modal and holds up DGetText below until it is closed. The timer is therefore set
    // beforehand and fires inside the box's own event loop, where it reads the texts and accepts
    // the box.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
    EXPECT_EQ(Gettext::DGetText(QStringLiteral("latin"), QStringLiteral("a")), QStringLiteral("a"));
    // An empty reporter takes the message box out again, so that later tests do not open one.
    Gettext::SetProblemReporter({});
    Gettext::UseLanguage(QStringLiteral("C"));

    EXPECT_EQ(title, QStringLiteral("Localization problem"));
    EXPECT_TRUE(text.startsWith(QLatin1String("The translation for the language code de (in ")));
    EXPECT_TRUE(text.endsWith(QLatin1String("Translations are turned off.")));
}

} // namespace
