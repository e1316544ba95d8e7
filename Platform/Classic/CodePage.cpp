// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "Platform/Classic/CodePage.h"

#include <QStringDecoder>

QString FromCodePage(std::string_view Bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(Bytes.data(), static_cast<qsizetype>(Bytes.size())));
}

QByteArray ToCodePage(const QString& Text) {
    return Text.toUtf8();
}

QByteArray ToCodePage(QStringView Text) {
    return Text.toUtf8();
}
