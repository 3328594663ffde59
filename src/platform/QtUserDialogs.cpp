#include "platform/QtUserDialogs.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>

namespace songrack {

namespace {

// File names on Linux match case-sensitively; a bracket class per letter
// makes a wildcard pattern match either case.
QString caseInsensitivePattern(const QString& pattern)
{
    if (pattern.contains(u'['))
        return pattern; // already has classes of its own
    QString result;
    for (QChar c : pattern) {
        QChar lower = c.toLower();
        QChar upper = c.toUpper();
        if (lower != upper)
            result += u'[' + lower + upper + u']';
        else
            result += c;
    }
    return result;
}

} // namespace

QString QtUserDialogs::qtNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            QString trimmed = pattern.trimmed();
            if (!trimmed.isEmpty())
                patterns.append(caseInsensitivePattern(trimmed));
        }
        if (patterns.isEmpty())
            continue;
        filters.append(parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    return filters.join(QStringLiteral(";;"));
}

QString QtUserDialogs::openFileName(QWidget* parent, const QString& filter)
{
    // The patterns are part of Qt's filter text only to carry them; users see
    // the descriptions as the list's author wrote them.
    return QFileDialog::getOpenFileName(parent, QString(), QString(), qtNameFilters(filter), nullptr,
                                        QFileDialog::HideNameFilterDetails);
}

QString QtUserDialogs::existingFolder(QWidget* parent)
{
    return QFileDialog::getExistingDirectory(parent);
}

void QtUserDialogs::message(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace songrack
