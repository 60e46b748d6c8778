/*
 * Translates the texts of a live object tree in place, and sends catalog problems to a message box
 * or to standard error. TranslateComponent lists the root and its descendants and hands each one
 * still alive to a single FormTranslator, which treats the string properties first and then the
 * item texts of the matching kind of widget. The texts are looked up with DGetText in one domain,
 * after the exclusion lists were asked. Since the source texts are overwritten, a second pass
 * looks up the texts then shown.
 */
#include "platform/gettext/FormTranslation.h"

#include "platform/gettext/FormExclusions.h"
#include "platform/gettext/Gettext.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMessageBox>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBox>
#include <QTreeWidget>

#include <cstdio>

namespace Gettext {
namespace {

// Properties that are handled below as lines, or that hold no user-visible text.
bool IsHandledElsewhere(const QObject& object, const QMetaProperty& property) {
    // These properties hold the whole content, which would be looked up as one single text;
    // TranslateLines looks it up line by line instead.
    const QLatin1String name(property.name());
    const bool textView =
        qobject_cast<const QPlainTextEdit*>(&object) || qobject_cast<const QTextEdit*>(&object);
    return textView && (name == QLatin1String("plainText") || name == QLatin1String("html") ||
                        name == QLatin1String("markdown"));
}

class FormTranslator final {
public:
    explicit FormTranslator(const QString& domain)
        : FDomain(domain) {}

    void Translate(QObject& object) {
        // Only the object itself is skipped. Its children stand in the list of TranslateComponent
        // on their own and are translated unless they are excluded too.
        if (IsIgnored(object))
            return;
        TranslateProperties(object);
        // At most one branch runs. A QTabWidget needs none, because its tab bar is a child object
        // and gets its own turn.
        if (auto* bar = qobject_cast<QTabBar*>(&object))
            TranslateTabs(*bar);
        else if (auto* box = qobject_cast<QToolBox*>(&object))
            TranslateToolBox(*box);
        else if (auto* combo = qobject_cast<QComboBox*>(&object))
            TranslateCombo(*combo);
        else if (auto* list = qobject_cast<QListWidget*>(&object))
            TranslateList(*list);
        else if (auto* tree = qobject_cast<QTreeWidget*>(&object))
            TranslateTree(*tree);
        else if (auto* table = qobject_cast<QTableWidget*>(&object))
            TranslateTable(*table);
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(&object))
            TranslatePlainText(*plain);
        else if (auto* rich = qobject_cast<QTextEdit*>(&object))
            TranslateRichText(*rich);
    }

private:
    // In a gettext catalog the empty key belongs to the header, which must not turn up as a
    // caption.
    QString Text(const QString& text) const {
        return text.isEmpty() ? text : DGetText(FDomain, text);
    }

    // Names such as "tabText", "itemText" or "lines" stand for texts reached by method calls
    // rather than through a property; passing one to IgnoreClassProperty switches those texts off
    // for a class.
    bool Wanted(const QObject& object, const char* pseudoProperty) const {
        return !IsIgnoredProperty(object, QLatin1String(pseudoProperty));
    }

    void TranslateProperties(QObject& object) {
        const QMetaObject* meta = object.metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            // Only plain strings that can be read and written back qualify. Properties declared as
            // not stored are left out, since they are not part of the object's own saved state.
            if (property.metaType().id() != QMetaType::QString || !property.isReadable() ||
                !property.isWritable() || !property.isStored() ||
                IsHandledElsewhere(object, property) ||
                IsIgnoredProperty(object, QLatin1String(property.name())))
                continue;
            const QString text = property.read(&object).toString();
            const QString translated = Text(text);
            // Writing only a changed text spares the object a setter call and its side effects,
            // such as change signals.
            if (translated != text)
                property.write(&object, translated);
        }
    }

    void TranslateTabs(QTabBar& bar) {
        for (int i = 0; i < bar.count(); ++i) {
            if (Wanted(bar, "tabText"))
                bar.setTabText(i, Text(bar.tabText(i)));
            if (Wanted(bar, "tabToolTip"))
                bar.setTabToolTip(i, Text(bar.tabToolTip(i)));
        }
    }

    void TranslateToolBox(QToolBox& box) {
        for (int i = 0; i < box.count(); ++i) {
            if (Wanted(box, "itemText"))
                box.setItemText(i, Text(box.itemText(i)));
            if (Wanted(box, "itemToolTip"))
                box.setItemToolTip(i, Text(box.itemToolTip(i)));
        }
    }

    void TranslateCombo(QComboBox& combo) {
        if (!Wanted(combo, "itemText"))
            return;
        for (int i = 0; i < combo.count(); ++i)
            combo.setItemText(i, Text(combo.itemText(i)));
    }

    // For items with one text per column, as in a tree; TranslateCell serves items with a single
    // text.
    template <typename Item>
    void TranslateItem(const QObject& owner, Item& item, int columns) {
        for (int c = 0; c < columns; ++c) {
            if (Wanted(owner, "itemText"))
                item.setText(c, Text(item.text(c)));
            if (Wanted(owner, "itemToolTip"))
                item.setToolTip(c, Text(item.toolTip(c)));
        }
    }

    template <typename Cell>
    void TranslateCell(const QObject& owner, Cell* item) {
        // A table has no item for a cell or header that was never given one.
        if (!item)
            return;
        if (Wanted(owner, "itemText"))
            item->setText(Text(item->text()));
        if (Wanted(owner, "itemToolTip"))
            item->setToolTip(Text(item->toolTip()));
    }

    void TranslateList(QListWidget& list) {
        for (int i = 0; i < list.count(); ++i)
            TranslateCell(list, list.item(i));
    }

    void TranslateTree(QTreeWidget& tree) {
        const int columns = tree.columnCount();
        // The header item is not among the items the iterator visits, so it is translated
        // separately.
        if (QTreeWidgetItem* header = tree.headerItem())
            TranslateItem(tree, *header, columns);
        for (QTreeWidgetItemIterator it(&tree); *it; ++it)
            TranslateItem(tree, **it, columns);
    }

    void TranslateTable(QTableWidget& table) {
        for (int c = 0; c < table.columnCount(); ++c)
            TranslateCell(table, table.horizontalHeaderItem(c));
        for (int r = 0; r < table.rowCount(); ++r) {
            TranslateCell(table, table.verticalHeaderItem(r));
            for (int c = 0; c < table.columnCount(); ++c)
                TranslateCell(table, table.item(r, c));
        }
    }

    // Each line of a text view is a text of its own.
    bool TranslateLines(const QObject& view, QString& text) {
        if (!Wanted(view, "lines"))
            return false;
        // "Open\n\nClose" is looked up as "Open" and "Close"; the empty line stays, so the lines
        // keep their places. The result is true only when some line changed, and only then is text
        // replaced.
        QStringList lines = text.split(QLatin1Char('\n'));
        for (QString& line : lines)
            line = Text(line);
        const QString translated = lines.join(QLatin1Char('\n'));
        if (translated == text)
            return false;
        text = translated;
        return true;
    }

    void TranslatePlainText(QPlainTextEdit& view) {
        QString text = view.toPlainText();
        if (TranslateLines(view, text))
            view.setPlainText(text);
    }

    void TranslateRichText(QTextEdit& view) {
        QString text = view.toPlainText();
        // Setting plain text drops the formatting of the document, so a view in which no line
        // changed is not written.
        if (TranslateLines(view, text))
            view.setPlainText(text);
    }

    QString FDomain;
};

// A message box needs a QApplication, and on the offscreen and minimal platforms nobody could see
// or close it, so the program would wait for ever.
bool ScreenAvailable() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

} // namespace

void TranslateComponent(QObject* root, const QString& domain) {
    if (!root)
        return;
    // The domain is settled once, so the whole pass uses the same one even if the current domain
    // changes meanwhile.
    FormTranslator translator(domain.isEmpty() ? CurrentTextDomain() : domain);
    // Setting a text may replace internal children of a widget, so every
    // object is guarded until its turn comes.
    QList<QPointer<QObject>> objects{root};
    // The search goes down through all levels and is finished before the first text is set;
    // objects created during the pass are not visited.
    for (QObject* child : root->findChildren<QObject*>())
        objects.append(child);
    for (const QPointer<QObject>& object : objects)
        if (object)
            translator.Translate(*object);
}

// The condition is asked at each problem, not here, so the reporter can be installed before the
// application object exists.
void InstallWidgetProblemReporter(std::function<bool()> canShowWindow) {
    if (!canShowWindow)
        canShowWindow = ScreenAvailable;
    SetProblemReporter([canShowWindow](const QString& title, const QString& message) {
        if (canShowWindow()) {
            QMessageBox::warning(nullptr, title, message);
            return;
        }
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(message));
        std::fflush(stderr);
    });
}

} // namespace Gettext
