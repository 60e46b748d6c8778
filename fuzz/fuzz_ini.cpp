// INI parse and output: bytes -> lines -> TDovUvavOdovaveva::Assign, held
// against the input rules line by line; sections and items sorted
// alphabetically or by a template made from the same input; AssignTo held
// against the output rules. Then the same through TFormattingRun over files,
// which must give the same lines.
#include "fuzz/FuzzSupport.h"
#include "libs/jxkit/DovUvavOdovaveva/u_jxDovUvavOdovaveva.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TextFile.h"
#include "src/u_FormattingRun.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// ---- The input rules, written out ---------------------------------------------

struct Entry {
    QString line;
    QString comment;
};
struct Section {
    Entry header;
    std::vector<Entry> items;
    QString closing; // the lines after the last entry of the input
};
struct Parsed {
    std::vector<Section> sections;
    QString headerless;               // the lines of an input without any header
    std::optional<QString> badHeader; // the first header not ending in "]"
};

QString TrimBlock(const QStringList& pending) {
    const QString block = pending.join(QStringLiteral("\r\n"));
    qsizetype first = 0;
    qsizetype last = block.size();
    while (first < last && block[first].unicode() <= 0x20)
        ++first;
    while (last > first && block[last - 1].unicode() <= 0x20)
        --last;
    return block.mid(first, last - first);
}

Parsed ModelParse(const QStringList& lines) {
    Parsed out;
    QStringList pending;
    for (const QString& line : lines) {
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']')) {
                out.badHeader = line;
                return out;
            }
            out.sections.push_back({{line, TrimBlock(pending)}, {}, QString()});
            pending.clear();
        } else if (line.isEmpty()) {
        } else if (line.startsWith(QStringLiteral("//")) || line.startsWith(u';') ||
                   line.startsWith(u'#') || out.sections.empty() || !line.contains(u'=')) {
            pending.append(line);
        } else {
            out.sections.back().items.push_back({line, TrimBlock(pending)});
            pending.clear();
        }
    }
    (out.sections.empty() ? out.headerless : out.sections.back().closing) = TrimBlock(pending);
    return out;
}

// ---- What the formatter holds --------------------------------------------------

std::vector<Section> Held(const TDovUvavOdovaveva& f) {
    std::vector<Section> out;
    for (const TIniEntryAbstract* entry : f.Sections()) {
        const auto* section = static_cast<const TIniSection*>(entry);
        Section s{{section->Line(), section->Comment()}, {}, section->Closing()};
        for (const TIniEntryAbstract* item : section->Items())
            s.items.push_back({item->Line(), item->Comment()});
        out.push_back(std::move(s));
    }
    return out;
}

bool operator==(const Entry& a, const Entry& b) {
    return a.line == b.line && a.comment == b.comment;
}
bool operator==(const Section& a, const Section& b) {
    return a.header == b.header && a.items == b.items && a.closing == b.closing;
}

QString Key(const Entry& e) {
    return e.line + QChar(1) + e.comment;
}

// The sections as a multiset, each with the multiset of its items: what a
// sort may not change.
QStringList Canonical(const std::vector<Section>& sections) {
    QStringList out;
    for (const Section& s : sections) {
        QStringList items;
        for (const Entry& e : s.items)
            items.append(Key(e));
        items.sort();
        out.append(Key(s.header) + QChar(2) + items.join(QChar(3)) + QChar(2) + s.closing);
    }
    out.sort();
    return out;
}

QString Describe(const std::vector<Section>& sections) {
    QStringList lines;
    for (const Section& s : sections) {
        lines.append(s.header.comment + QStringLiteral(" | ") + s.header.line);
        for (const Entry& e : s.items)
            lines.append(QStringLiteral("  ") + e.comment + QStringLiteral(" | ") + e.line);
        lines.append(QStringLiteral("  closing | ") + s.closing);
    }
    return Fuzz::Escaped(lines);
}

// Every neighbour pair in the order of a fresh comparer for the same template.
void CheckSorted(const TIniEntryList& list, const QStringList& templ, const char* what) {
    auto& entries = const_cast<TIniEntryList&>(list);
    TComparer comparer(&entries, templ);
    for (int i = 0; i + 1 < entries.Count(); ++i)
        FUZZ_CHECK(comparer.CompareItems(i, i + 1) <= 0,
                   QString::fromLatin1(what) + QStringLiteral(" out of order at %1: ").arg(i) +
                       Fuzz::Escaped(entries.Items(i)->Line()) + QStringLiteral(" > ") +
                       Fuzz::Escaped(entries.Items(i + 1)->Line()));
}

// The output rules: per section its comment (when any), its line, per item its
// comment (when any) and line, its closing block (when any), then one empty
// string; without sections the block of the lines (when any).
QStringList ExpectedOutput(const std::vector<Section>& sections, const QString& headerless) {
    QStringList out;
    for (const Section& s : sections) {
        if (!s.header.comment.isEmpty())
            out.append(s.header.comment);
        out.append(s.header.line);
        for (const Entry& e : s.items) {
            if (!e.comment.isEmpty())
                out.append(e.comment);
            out.append(e.line);
        }
        if (!s.closing.isEmpty())
            out.append(s.closing);
        out.append(QString());
    }
    if (!headerless.isEmpty())
        out.append(headerless);
    return out;
}

// One string per line of text, as the formatting run shows it.
QStringList TextLines(const QStringList& output) {
    QStringList out;
    for (const QString& s : output)
        out.append(s.isEmpty() ? QStringList{QString()} : SplitLines(s));
    return out;
}

// ---- A template made from the input: its sections and items reversed ----------

QStringList TemplateLines(const std::vector<Section>& sections) {
    QStringList out;
    for (auto s = sections.rbegin(); s != sections.rend(); ++s) {
        out.append(s->header.line);
        for (auto e = s->items.rbegin(); e != s->items.rend(); ++e)
            out.append(e->line);
    }
    return out;
}

// ---- Lines made from bytes: one line per byte, of few names, so that names
// repeat and differ in letter case often --------------------------------------

QStringList GeneratedLines(const QByteArray& bytes) {
    static const QStringList names = {"a",  "A", "b", "B",      "ab",     "Ab",     "aB", "AB",
                                      "",   "c", "C", "x y",    " a",     "a ",     "_",  "z",
                                      "Z",  "[", "]", "\u00e4", "\u00c4", "\u0130", "i",  "I",
                                      "k ", "k", "K", "abc",    "ABC",    "a\tb",   "=",  ";"};
    QStringList lines;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = std::uint8_t(bytes[i]);
        const QString name = names[b >> 3];
        switch (b & 7) {
        case 0:
            lines.append(u'[' + name + u']');
            break;
        case 1:
            lines.append(name + QStringLiteral("=1"));
            break;
        case 2:
            lines.append(name + u'=' + QString::number(i));
            break;
        case 3:
            lines.append(u';' + name);
            break;
        case 4:
            lines.append(QString());
            break;
        case 5:
            lines.append(name);
            break;
        case 6:
            lines.append(QStringLiteral("  "));
            break;
        default:
            lines.append(u'#' + name + QStringLiteral("=x"));
            break;
        }
    }
    return lines;
}

// ---- The formatting run over files ---------------------------------------------

void CheckRun(const QByteArray& bytes, const QStringList& templLines, int sectionMode, int itemMode,
              const std::optional<QStringList>& preview) {
    const QString src = Fuzz::WriteFile(QStringLiteral("src.ini"), bytes);
    const QString templ = Fuzz::TempDir() + QStringLiteral("template.ini");
    SaveLinesToFile(templLines, templ);
    TFormattingRun run;
    // The modes first: a change of mode formats at once, here still nothing.
    run.SetSortSections(sectionMode);
    run.SetSortItems(itemMode);
    run.SetSrcFile(src);
    run.SetTemplate(templ);
    try {
        FUZZ_CHECK(run.ComputePreview(), QStringLiteral("no preview"));
    } catch (const EAssertionFailed& e) {
        FUZZ_CHECK(!preview, QStringLiteral("the run fails: ") + Fuzz::Escaped(e.Message()));
        return;
    }
    FUZZ_CHECK(preview, QStringLiteral("the run succeeds where the formatter fails"));
    FUZZ_CHECK(run.PreviewLines() == *preview,
               QStringLiteral("run ") + Fuzz::Escaped(run.PreviewLines()) +
                   QStringLiteral("\nformatter ") + Fuzz::Escaped(*preview));
    const QString dest = Fuzz::TempDir() + QStringLiteral("dest.ini");
    FUZZ_CHECK(run.Execute(dest), QStringLiteral("Execute"));
    const QStringList written = LoadLinesFromFile(dest);
    FUZZ_CHECK(written == *preview, QStringLiteral("written ") + Fuzz::Escaped(written));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Fuzz::Initialize(argc, argv);
    return 0;
}

// Flags: bits 0-1 the section mode, bits 2-3 the item mode (0 unsorted,
// 2 by template, else alphabetical), bit 4 also the formatting run, bit 5 the
// lines made by GeneratedLines instead of the bytes read as a file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Input input(data, size);
    const int sectionMode = input.flags & 3;
    const int itemMode = (input.flags >> 2) & 3;
    if (input.flags & 32)
        input.rest = EncodeLinesForFile(GeneratedLines(input.rest));
    std::optional<QString> text;
    try {
        text = DecodeFileText(input.rest, QStringLiteral("src.ini"));
    } catch (const EEncodingError&) {
    }
    const QStringList lines = SplitLines(text ? *text : QString::fromUtf8(input.rest));
    const Parsed model = ModelParse(lines);

    TDovUvavOdovaveva f;
    try {
        f.Assign(lines);
    } catch (const EAssertionFailed& e) {
        FUZZ_CHECK(model.badHeader, QStringLiteral("refused: ") + Fuzz::Escaped(e.Message()));
        const QString expected = QStringLiteral("String \"") + *model.badHeader +
                                 QStringLiteral("\" does not end in \"]\" (u_jxIniSections, "
                                                "line 56)");
        FUZZ_CHECK(e.Message() == expected, Fuzz::Escaped(e.Message()));
        FUZZ_CHECK(Held(f) == model.sections, QStringLiteral("sections before the bad header"));
        if (text && (input.flags & 16))
            CheckRun(input.rest, {}, sectionMode, itemMode, std::nullopt);
        return 0;
    }
    FUZZ_CHECK(!model.badHeader, QStringLiteral("accepted ") + Fuzz::Escaped(*model.badHeader));
    FUZZ_CHECK(Held(f) == model.sections,
               Describe(Held(f)) + QStringLiteral("\nexpected ") + Describe(model.sections));
    FUZZ_CHECK(f.HeaderlessBlock() == model.headerless,
               QStringLiteral("block without headers ") + Fuzz::Escaped(f.HeaderlessBlock()));

    // Sorting, as the formatting run does it: every occurrence of a section
    // name sorts the items of all sections of that name once more.
    const QStringList templLines = TemplateLines(model.sections);
    TDovUvavOdovaveva templ;
    templ.Assign(templLines);
    QStringList sectionTemplate;
    if (sectionMode == 2)
        templ.AssignSectionsTo(sectionTemplate);
    if (sectionMode != 0)
        f.SortSections(sectionTemplate);
    QStringList names;
    f.AssignSectionsTo(names);
    for (const QString& name : names) {
        QStringList itemTemplate;
        if (itemMode == 2)
            templ.AssignItemsTo(name, itemTemplate);
        if (itemMode != 0)
            f.SortItems(name, itemTemplate);
    }

    const std::vector<Section> held = Held(f);
    FUZZ_CHECK(Canonical(held) == Canonical(model.sections),
               QStringLiteral("entries lost or changed by sorting: ") + Describe(held));
    if (sectionMode == 0) {
        for (std::size_t i = 0; i < held.size(); ++i)
            FUZZ_CHECK(held[i].header == model.sections[i].header, QStringLiteral("section moved"));
    } else {
        CheckSorted(f.Sections(), sectionTemplate, "section");
    }
    for (const TIniEntryAbstract* entry : f.Sections()) {
        const auto* section = static_cast<const TIniSection*>(entry);
        QStringList itemTemplate;
        if (itemMode == 2)
            templ.AssignItemsTo(section->NameOnly(), itemTemplate);
        if (itemMode != 0)
            CheckSorted(section->Items(), itemTemplate, "item");
    }

    QStringList output;
    f.AssignTo(output);
    FUZZ_CHECK(output == ExpectedOutput(held, model.headerless), Fuzz::Escaped(output));
    FUZZ_CHECK(output.count(QString()) == qsizetype(held.size()),
               QStringLiteral("empty lines other than after each section"));

    if (text && (input.flags & 16))
        CheckRun(input.rest, templLines, sectionMode, itemMode, TextLines(output));
    return 0;
}
