/*
 * Turns INI text into formatted output by one of two routes, picked from the two sort modes. With
 * both unsorted, the text is only checked and kept, and its output is read from it later.
 * Otherwise it is parsed into an object that is sorted in place, sections first and then items. A
 * null FFormatter marks the first route, and Output and IsEmpty branch on it.
 */
#include "libs/jxkit/DovUvavOdovaveva/u_jxIniFormatting.h"

#include "libs/jxkit/DovUvavOdovaveva/u_jxDovUvavOdovaveva.h"
#include "platform/rtl/Exceptions.h"

#include <optional>
#include <utility>

namespace {

const char* const UnitName = "w_DovUvavOdovaveva";

void SortSections(TDovUvavOdovaveva& source, TIniSortMode mode, const TIniTemplateNames* templ) {
    if (mode == ismAlpha) {
        source.SortSections();
    } else if (mode == ismTemplate) {
        Assert(templ != nullptr, QStringLiteral("Assertion failure"), UnitName, 221);
        source.SortSectionsBy(templ->SectionsTemplate());
    }
}

void SortItems(TDovUvavOdovaveva& source, const TIniFormatSettings& settings,
               const TIniTemplateNames* templ) {
    if (settings.Items == ismUnsorted)
        return;
    const bool byTemplate = settings.Items == ismTemplate;
    if (byTemplate)
        Assert(templ != nullptr, QStringLiteral("Assertion failure"), UnitName, 239);
    // By template, with the item names AssignItemsTo gives for the section's name.
    source.SortAllItems(
        [byTemplate, templ](const QString& name) {
            // Null is what alphabetical mode gives for each section name, since unsorted has
            // already returned.
            return byTemplate ? templ->ItemsTemplate(name) : nullptr;
        },
        settings.SortWorkers);
}

} // namespace

TIniFormatted::TIniFormatted(std::unique_ptr<TDovUvavOdovaveva> sorted)
    : FFormatter(std::move(sorted)) {}

TIniFormatted::TIniFormatted(TTextLines unsorted, TContinuations continuations)
    : FUnsorted(std::move(unsorted))
    , FContinuations(continuations) {}

TIniFormatted::TIniFormatted(TIniFormatted&&) noexcept = default;

// Defaulted here because destroying the unique_ptr needs the complete parse class, which the
// header only declares.
TIniFormatted::~TIniFormatted() = default;

TIniOutput TIniFormatted::Output() const {
    if (!FFormatter)
        return TIniOutput(FUnsorted, FContinuations);
    return TIniOutput(*FFormatter);
}

bool TIniFormatted::IsEmpty() const {
    if (!FFormatter)
        return TDovUvavOdovaveva::GivesNoLines(FUnsorted);
    // A text without sections still counts as non-empty when its headerless block holds something.
    return FFormatter->Sections().Count() == 0 && FFormatter->HeaderlessView().isEmpty();
}

TIniFormatted FormatIni(const TTextLines& source, const TTextLines& templ,
                        const TIniFormatSettings& settings, TIniText* reading) {
    TIniText ignored = TIniText::Source;
    TIniText& now = reading ? *reading : ignored;
    std::optional<TIniTemplateNames> names;
    if (settings.NeedsTemplate()) {
        // Only its names are needed, so no entries are made.
        now = TIniText::Template;
        names.emplace(templ, settings.Continuations);
    }
    // Set before either route reads the source, so that a failure there is not put down to the
    // template.
    now = TIniText::Source;
    if (settings.Sections == ismUnsorted && settings.Items == ismUnsorted) {
        // Nothing to sort: the output is read from the source when written.
        TDovUvavOdovaveva::CheckText(source);
        return TIniFormatted(source, settings.Continuations);
    }
    auto sorted = std::make_unique<TDovUvavOdovaveva>();
    sorted->SetContinuations(settings.Continuations);
    sorted->AssignText(source);
    // Null only when neither mode is by template, so the asserts in both sort helpers hold. It
    // points into names, which lives until this function returns.
    const TIniTemplateNames* byName = names ? &*names : nullptr;
    SortSections(*sorted, settings.Sections, byName);
    SortItems(*sorted, settings, byName);
    return TIniFormatted(std::move(sorted));
}
