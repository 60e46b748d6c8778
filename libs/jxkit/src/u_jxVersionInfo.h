#pragma once

#include "platform/rtl/Exceptions.h"

#include <QString>

#include <array>
#include <cstdint>

// Reads the version resource of an executable file, by default of the
// running program: the texts of its string table (read once, on the first
// request) and the four parts of its file version (read on every request).

enum TFileProperty {
    FpProductName,
    FpProductVersion,
    FpFileDescription,
    FpFileVersion,
    FpCopyright,
    FpCompanyName,
    fpInternalName,
    fpOriginalFilename
};
inline constexpr int kFilePropertyCount = 8;

// One flag per TFileProperty.
using TFilePropertySet = std::uint8_t;

struct TVersionNumbers {
    std::int32_t Major = 0;
    std::int32_t Minor = 0;
    std::int32_t Release = 0;
    std::int32_t Build = 0;
    bool IsValid = false;
};

JX_DECLARE_EXCEPTION(EApplicationInfo, Exception)

// Hold it by std::shared_ptr<IFileVersionInfo>; it dies with the last holder.
class IFileVersionInfo {
public:
    virtual ~IFileVersionInfo() = default;
    virtual bool HasVersionInfo() = 0;
    virtual void SetAllowExceptions(bool value) = 0;
    virtual QString GetFilename() = 0;
    virtual QString GetFileDir() = 0;
    virtual QString GetFileDescription() = 0;
    virtual QString GetFileVersion() = 0;
    virtual bool GetFileVersionNumbers(TVersionNumbers& numbers) = 0;
    virtual QString GetFileVersionString(std::uint8_t parts) = 0;
    virtual QString GetProductName() = 0;
    virtual QString GetProductVersion() = 0;
    virtual QString GetCompanyName() = 0;
    virtual QString GetLegalCopyRight() = 0;
    virtual QString GetInternalName() = 0;
    virtual QString GetOriginalFilename() = 0;
};

class TCustomFileInfo {
public:
    // The twelve texts of the string table.
    struct TEXEVersionData {
        QString CompanyName;
        QString FileDescription;
        QString FileVersion;
        QString InternalName;
        QString LegalCopyRight;
        QString LegalTrademarks;
        QString OriginalFilename;
        QString ProductName;
        QString ProductVersion;
        QString Comments;
        QString PrivateBuild;
        QString SpecialBuild;
    };

    TCustomFileInfo() = default;
    virtual ~TCustomFileInfo() = default;

    bool AllowExceptions() const { return FAllowExceptions; }
    void SetAllowExceptions(bool value) { FAllowExceptions = value; }

    // A text of the string table; see AllowExceptions for failures.
    virtual QString GetFileProperty(TFileProperty property);
    // The file version's parts; never raises.
    virtual bool GetFileVersionNumbers(TVersionNumbers& numbers);

protected:
    bool HasVersionResource() const;
    TEXEVersionData ReadVersionData() const;
    // The resource of FFilename; the running program's is read from its memory.
    QByteArray VersionResource() const;

    bool FAllowExceptions = true;
    QString FFilename;
    // FFilename is the running program's executable.
    bool FOwnProgram = false;
    TFilePropertySet FFilePropertiesRead = 0;
    std::array<QString, kFilePropertyCount> FFileProperties;
};

class TApplicationInfo final : public TCustomFileInfo, public IFileVersionInfo {
public:
    // The running program's executable (its resource is read from memory).
    TApplicationInfo();
    // Any other file.
    explicit TApplicationInfo(const QString& filename);

    bool HasVersionInfo() override;
    void SetAllowExceptions(bool value) override;
    QString GetFilename() override;
    QString GetFileDir() override;
    QString GetFileDescription() override;
    QString GetFileVersion() override;
    bool GetFileVersionNumbers(TVersionNumbers& numbers) override;
    QString GetFileVersionString(std::uint8_t parts) override;
    QString GetProductName() override;
    QString GetProductVersion() override;
    QString GetCompanyName() override;
    QString GetLegalCopyRight() override;
    QString GetInternalName() override;
    QString GetOriginalFilename() override;
};

// The fixed file version of any file (empty name: the running program, read
// from its memory).
// False, with the outputs untouched, when the file has no version resource.
bool ReadFileVersionNumbers(const QString& filename, std::int32_t& major, std::int32_t& minor,
                            std::int32_t& release, std::int32_t& build);
