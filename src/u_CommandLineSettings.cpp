/*
 * Turns the parsed command-line options into the settings for formatting a file, laying the
 * formatting options over the file's .editorconfig values and those over defaults or the settings
 * now held. The constructor reads the options once; the later methods are const and work on what
 * it stored. A failed conversion stays in its TOptionValue until Take, so the order of the Take
 * calls decides which mistake is reported first. For and Over give one finished result, while
 * StepsFor also records the intermediate settings that ComputeInTurn may have to run.
 */
#include "src/u_CommandLineSettings.h"

#include "libs/jxkit/DovUvavOdovaveva/u_jxDovUvavOdovaveva.h"
#include "libs/jxkit/src/u_jxGetOpt.h"
#include "libs/jxkit/src/u_jxTranslator.h"
#include "platform/rtl/AsciiCase.h"
#include "platform/rtl/Format.h"
#include "src/u_FormatterModes.h"

namespace {

// Each message is one whole literal, so a full sentence is looked up for translation;
// SortValueIndex fills the remaining %s with the value. A name other than SortItems gets the
// SortSections text.
QString InvalidValueFormat(const QString& optionName) {
    if (optionName == QLatin1String("SortItems"))
        return Translate(QStringLiteral("Invalid value \"%s\" for option SortItems, must be one of "
                                        "\"no\", \"alpha\" or \"template\""));
    return Translate(QStringLiteral("Invalid value \"%s\" for option SortSections, must be one of "
                                    "\"no\", \"alpha\" or \"template\""));
}

// The value of the option name passed once, read by read; none when it was not.
template <typename TRead>
auto OptionValue(const TGetOpt& getOpt, const QString& name, TRead read) {
    using TValue = decltype(read(QString()));
    // The lambda runs inside the TOptionValue constructor, so its references are used while they
    // are still valid, and an Exception from read is stored there instead of leaving this
    // function.
    return TOptionValue<TValue>([&]() -> std::optional<TValue> {
        QString value;
        if (!getOpt.OptionPassed(name, value))
            return std::nullopt;
        return read(value);
    });
}

TOptionValue<TIniSortMode> SortOption(const TGetOpt& getOpt, const QString& name) {
    return OptionValue(getOpt, name, [&name](const QString& value) {
        const int idx = SortValueIndex(name, value);
        // kSortNoChange is -1 and stands for alpha, so it must be mapped before the cast; the
        // other indexes are enum values already.
        return idx == kSortNoChange ? ismAlpha : TIniSortMode(idx);
    });
}

std::optional<QString> FileOption(const TGetOpt& getOpt, const QString& name) {
    QString value;
    if (!getOpt.OptionPassed(name, value))
        return std::nullopt;
    // A value of quote characters alone gives an engaged optional with an empty name, which still
    // wins over the .editorconfig in Chosen.
    return FileNameFromCommandLine(value);
}

// The option's value, else the .editorconfig's, else what the settings hold.
template <typename T>
T Chosen(const std::optional<T>& option, const std::optional<T>& config, T otherwise) {
    return option ? *option : config.value_or(otherwise);
}

} // namespace

QString FileNameFromCommandLine(const QString& value) {
    QString name = value;
    // Quote characters go wherever they stand, not just as a pair around the name: "my dir"/a.ini
    // becomes my dir/a.ini.
    name.remove(QLatin1Char('"'));
    return name;
}

int SortValueIndex(const QString& optionName, const QString& value) {
    if (const auto index = ChoiceOf<int>(value, {{QLatin1StringView("no"), ismUnsorted},
                                                 {QLatin1StringView("template"), ismTemplate},
                                                 {QLatin1StringView("alpha"), kSortNoChange}}))
        return *index;
    throw EInvalidSortValue(Format(InvalidValueFormat(optionName), {value}));
}

TCommandLineSettings::TCommandLineSettings(const TGetOpt& getOpt)
    : FLineBreaks(OptionValue(getOpt, QStringLiteral("LineBreaks"), LineBreaksValue))
    , FContinuations(OptionValue(getOpt, QStringLiteral("Continuations"), ContinuationsValue))
    , FSectionMode(SortOption(getOpt, QStringLiteral("SortSections")))
    , FItemMode(SortOption(getOpt, QStringLiteral("SortItems")))
    , FTemplateFile(FileOption(getOpt, QStringLiteral("template")))
    , FStdinFilepath(FileOption(getOpt, QStringLiteral("stdin-filepath")))
    , FCheckOutput(getOpt.OptionPassed(QStringLiteral("fast"), nullptr) == 0)
    , FReadsEditorConfig(!getOpt.OptionPassed(QStringLiteral("no-editorconfig"))) {}

QString TCommandLineSettings::SettingsFileOf(const QString& fileName) const {
    if (IsStandardStream(fileName))
        return FStdinFilepath.value_or(QString());
    return fileName;
}

TEditorConfigSettings TCommandLineSettings::EditorConfigOf(const QString& fileName) const {
    const QString settingsFile = SettingsFileOf(fileName);
    // Standard input without --stdin-filepath has no name to search from; the unset fields
    // returned let Chosen fall through to its last argument.
    if (settingsFile.isEmpty() || !FReadsEditorConfig)
        return {};
    return EditorConfigFor(settingsFile);
}

TFormatSettings TCommandLineSettings::Common() const {
    TFormatSettings settings;
    settings.CheckOutput = FCheckOutput;
    settings.SortWorkers = TDovUvavOdovaveva::SortWorkersAvailable();
    return settings;
}

TFormatSettings TCommandLineSettings::For(const QString& fileName) const {
    TFormatSettings settings = Common();
    if (IsStandardStream(fileName))
        settings.StandardInputName = SettingsFileOf(fileName);
    return Over(settings, fileName);
}

TFormatSettings TCommandLineSettings::Over(const TFormatSettings& now,
                                           const QString& fileName) const {
    TFormatSettings settings = now;
    // Read before the first Take, so a failing .editorconfig is reported ahead of an invalid
    // option. Fields not assigned below, such as CheckOutput, stay as they are in now.
    const TEditorConfigSettings config = EditorConfigOf(fileName);
    settings.TemplateFile = Chosen(FTemplateFile, config.TemplateFile, now.TemplateFile);
    // With --SortSections=no, ini_sort_sections = template and alpha in now, the mode becomes
    // ismUnsorted; without the option it is ismTemplate, and without both ismAlpha.
    settings.SectionMode = Chosen(FSectionMode.Take(), config.SectionMode, now.SectionMode);
    settings.ItemMode = Chosen(FItemMode.Take(), config.ItemMode, now.ItemMode);
    settings.LineBreaks = Chosen(FLineBreaks.Take(), config.LineBreaks, now.LineBreaks);
    settings.Continuations = Chosen(FContinuations.Take(), config.Continuations, now.Continuations);
    return settings;
}

TOptionSteps TCommandLineSettings::StepsFor(const QString& source) const {
    TOptionSteps steps;
    TFormatSettings& now = steps.Settings;
    now = Common();
    // Taken before the .editorconfig is read and outside the try, so this failure leaves the
    // method at once instead of becoming a step's failure.
    const std::optional<TLineBreakMode> lineBreaks = FLineBreaks.Take();
    const TEditorConfigSettings config = EditorConfigOf(source);
    now.LineBreaks = Chosen(lineBreaks, config.LineBreaks, lbmCrLf);
    // Records a snapshot only when the value differs. From alpha in both modes, --SortSections=no
    // --SortItems=template adds no/alpha and then no/template, the second being equal to the final
    // Settings.
    const auto change = [&steps, &now](auto& field, auto value) {
        if (field == value)
            return;
        field = value;
        steps.Changes.push_back(now);
    };
    try {
        change(now.Continuations,
               Chosen(FContinuations.Take(), config.Continuations, TContinuations::Indent));
        // Assigned without a snapshot of its own: a new template shows up only in the snapshots of
        // the mode changes after it.
        now.TemplateFile = Chosen(FTemplateFile, config.TemplateFile, QString());
        change(now.SectionMode, Chosen(FSectionMode.Take(), config.SectionMode, ismAlpha));
        change(now.ItemMode, Chosen(FItemMode.Take(), config.ItemMode, ismAlpha));
    } catch (const Exception&) {
        // The failing Take runs before change is entered, so Changes holds just the steps before
        // it; ComputeInTurn runs those and then raises this.
        steps.Failure = std::current_exception();
    }
    return steps;
}
