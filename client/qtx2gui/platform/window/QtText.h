#pragma once

#include <QString>

#include <string>

// Conversions at the layer's edge: std::string texts are UTF-8.
inline QString toQ(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
inline QString toQ(const char* s)
{
    return s == nullptr ? QString() : QString::fromUtf8(s);
}
inline std::string fromQ(const QString& s)
{
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}
