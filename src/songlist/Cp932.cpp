#include "songlist/Cp932.h"

#include <QSysInfo>

#include <cerrno>
#include <iconv.h>
#include <mutex>

namespace songrack {
namespace {

// One converter per direction for the life of the process: opening one costs
// far more than converting a field.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

Converter& fromCp932()
{
    // Straight into QString's own units.
    static Converter c(QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE", "CP932");
    return c;
}

Converter& toCp932()
{
    static Converter c("CP932", "UTF-8");
    return c;
}

std::mutex& iconvMutex()
{
    static std::mutex m;
    return m;
}

} // namespace

QString decodeCp932(const char* bytes, int length)
{
    // Most titles and paths are plain ASCII, which the code page keeps as it
    // is: no converter needed.
    bool ascii = true;
    for (int i = 0; i < length && ascii; ++i)
        ascii = static_cast<unsigned char>(bytes[i]) < 0x80;
    if (ascii) {
        QString text(length, Qt::Uninitialized);
        QChar* out = text.data();
        for (int i = 0; i < length; ++i) {
            if (bytes[i] != '\0') // NUL filling shows as nothing
                *out++ = QLatin1Char(bytes[i]);
        }
        text.truncate(out - text.constData());
        return text;
    }

    Converter& conv = fromCp932();
    if (!conv.valid())
        return QString::fromLatin1(bytes, length);

    std::lock_guard lock(iconvMutex());
    iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);

    // Every character of the code page is one UTF-16 unit, and takes at
    // least one byte: the text is never longer than its bytes.
    QString text(length + 1, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes);
    size_t inLeft = static_cast<size_t>(length);
    char* outPtr = reinterpret_cast<char*>(text.data());
    size_t outLeft = static_cast<size_t>(text.size()) * sizeof(QChar);

    while (inLeft > 0) {
        if (*in == '\0') { // NUL filling shows as nothing
            ++in;
            --inLeft;
            continue;
        }
        // Convert up to the next NUL so iconv never sees one.
        size_t run = 0;
        while (run < inLeft && in[run] != '\0')
            ++run;
        size_t runLeft = run;
        const size_t rc = iconv(conv.get(), &in, &runLeft, &outPtr, &outLeft);
        inLeft -= run - runLeft;
        if (rc == static_cast<size_t>(-1) && (errno == EILSEQ || errno == EINVAL)) {
            // A byte that starts no valid character (or a lone lead byte at
            // the end): drop it and go on with the next one.
            ++in;
            --inLeft;
            iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
        } else if (rc == static_cast<size_t>(-1)) {
            break;
        }
    }
    text.truncate(reinterpret_cast<const QChar*>(outPtr) - text.constData());
    return text;
}

QByteArray encodeCp932(const QString& text)
{
    Converter& conv = toCp932();
    const QByteArray utf8 = text.toUtf8();
    if (!conv.valid())
        return text.toLatin1();

    std::lock_guard lock(iconvMutex());
    iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);

    QByteArray out;
    out.resize(utf8.size() * 2 + 4);
    char* in = const_cast<char*>(utf8.constData());
    size_t inLeft = static_cast<size_t>(utf8.size());
    char* outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    while (inLeft > 0) {
        const size_t rc = iconv(conv.get(), &in, &inLeft, &outPtr, &outLeft);
        if (rc != static_cast<size_t>(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            break;
        // Skip the whole UTF-8 character that CP932 cannot hold.
        int skip = 1;
        const unsigned char lead = static_cast<unsigned char>(*in);
        if (lead >= 0xF0) skip = 4;
        else if (lead >= 0xE0) skip = 3;
        else if (lead >= 0xC0) skip = 2;
        skip = std::min<int>(skip, static_cast<int>(inLeft));
        in += skip;
        inLeft -= static_cast<size_t>(skip);
        if (outLeft > 0) {
            *outPtr++ = '?';
            --outLeft;
        }
        iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(static_cast<qsizetype>(outPtr - out.data()));
    return out;
}

} // namespace songrack
