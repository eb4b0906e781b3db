/*
 * Breaks a text of one format into lines with QTextLayout and measures them by a document's
 * rounding rules. Setting the text, font or option does not lay anything out: it only turns the
 * width into NaN, and the height and ideal width keep their old figures until layOut runs. So
 * layOut has to follow such changes before draw or a reading of the sizes.
 */
#include "platform/SimpleTextLayout.h"

#include <QPainter>
#include <QStyle>
#include <QtMath>
#include <algorithm>

namespace {
// Text documents measure in 64ths of a pixel, cutting off the rest.
qreal toSixtyFourths(qreal value) {
    // For example, 14.7 * 64 is 940.8, cut to 940, which gives 14.6875.
    return int(value * 64) / 64.0;
}
} // namespace

bool SimpleTextLayout::canLayOut(const QString& text) {
    // Tabs and line feeds are control characters, so either one refuses the text. Empty text
    // passes.
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        const QChar::Category category = c.category();
        return category == QChar::Other_Control || category == QChar::Separator_Line ||
               category == QChar::Separator_Paragraph || c == QChar::ObjectReplacementCharacter ||
               c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1;
    });
}

void SimpleTextLayout::setText(const QString& text) {
    m_layout.setText(text);
    m_layout.setCacheEnabled(true);
    // NaN equals no number, so comparing width() with a wanted width shows that a new layout is
    // due.
    m_width = qQNaN();
}

void SimpleTextLayout::setFont(const QFont& font) {
    m_layout.setFont(font);
    m_width = qQNaN();
}

void SimpleTextLayout::setOption(const QTextOption& option) {
    m_option = option;
    m_width = qQNaN();
}

// The direction of the first letter that has one.
Qt::LayoutDirection SimpleTextLayout::direction() const {
    const QString text = m_layout.text();
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text.at(i).unicode();
        // Letters outside the basic plane take two units and must be joined before the lookup:
        // D83A DD00 is U+1E900, a right-to-left letter. The inner ++i steps over the second unit.
        if (QChar::isHighSurrogate(code) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(char16_t(code), text.at(++i).unicode());
        switch (QChar::direction(code)) {
        case QChar::DirL:
            return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
            return Qt::RightToLeft;
        // Digits, spaces and punctuation do not decide: "12 abc" is settled by the a, and "12"
        // alone ends as left to right.
        default:
            break;
        }
    }
    return Qt::LeftToRight;
}

void SimpleTextLayout::layOut(qreal width) {
    m_width = width;
    const Qt::LayoutDirection textDirection = direction();
    // A copy, because resolving the alignment swaps left and right for right-to-left text; kept in
    // m_option, it would be swapped back at the next layout.
    QTextOption option = m_option;
    option.setTextDirection(textDirection);
    // Left and right alignment read from the text's direction, as a paragraph of a document reads it.
    option.setAlignment(QStyle::visualAlignment(textDirection, m_option.alignment()));
    if (width < 0)
        option.setWrapMode(QTextOption::ManualWrap);
    m_layout.setTextOption(option);
    const bool wrapsAnywhere = option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;
    const qreal lineWidth = toSixtyFourths(std::max<qreal>(0, width));

    qreal y = 0;
    qreal bottom = 0;
    qreal widest = 0;
    m_layout.beginLayout();
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(lineWidth);
        // A line that cannot break within the width is as long as its text, and the lines after it
        // break at words only.
        if (toSixtyFourths(line.naturalTextWidth()) > lineWidth) {
            if (wrapsAnywhere) {
                // The mode changes in mid-layout: WrapAnywhere while this line is measured again,
                // then WordWrap for the next ones. wrapsAnywhere was read before the loop and
                // stays true, so a later line that is too long goes through the same steps.
                option.setWrapMode(QTextOption::WrapAnywhere);
                m_layout.setTextOption(option);
            }
            line.setLineWidth(std::max(line.naturalTextWidth(), lineWidth));
            if (wrapsAnywhere) {
                option.setWrapMode(QTextOption::WordWrap);
                m_layout.setTextOption(option);
            }
        }
        line.setPosition(QPointF(0, y));
        bottom = y + toSixtyFourths(line.height());
        y += qCeil(line.ascent() + line.descent() + line.leading());
        widest = std::max(widest, toSixtyFourths(line.x() + line.naturalTextWidth()));
    }
    m_layout.endLayout();
    // The last line may reach below the point where a next one would start, so the larger value
    // counts.
    m_height = std::max(y, bottom);
    m_idealWidth = widest;
}

void SimpleTextLayout::draw(QPainter* painter, const QColor& color) const {
    painter->setPen(color);
    m_layout.draw(painter, QPointF(0, 0));
}
