#include "display/Fonts.h"
#include "display/StyleSheet.h"
#include "display/TextField.h"

#include <benchmark/benchmark.h>

namespace {

// A large HTML answer as editors send it: `lines` short lines of text separated by
// <br>, in paragraphs of 20 lines with a bold word and a link now and then.
QString largeAnswer(int lines)
{
    QString html;
    html.reserve(lines * 16);
    for (int i = 0; i < lines; ++i) {
        if (i % 20 == 0)
            html += i ? QStringLiteral("</p><p>") : QStringLiteral("<p>");
        html += (i % 7 == 0) ? QStringLiteral("<b>Riga</b> %1").arg(i)
              : (i % 11 == 0) ? QStringLiteral("<a href=\"event:r%1\">link</a>").arg(i)
                              : QStringLiteral("riga %1").arg(i);
        html += QStringLiteral("<br>");
    }
    return html + QStringLiteral("</p>");
}

// `breaks` line breaks in one paragraph, a letter before each: 16,000 make 80 KB.
QString manyBreaks(int breaks)
{
    QString html;
    html.reserve(breaks * 5);
    for (int i = 0; i < breaks; ++i)
        html += QStringLiteral("x<br>");
    return html;
}

// Milliseconds to read and lay out a large HTML answer into a wrapping text field of
// a phone's width. The time grows with the input's length, not its square.
void runAnswer(benchmark::State& state, const QString& html)
{
    Fonts fonts;
    fonts.registerFrom();
    auto sheet = std::make_shared<StyleSheet>(StyleSheet::parse(QStringLiteral("p { font-size: 14px; } a { color: #093167; }")));
    for (auto _ : state) {
        auto field = TextField::create(fonts, QStringLiteral("body"));
        field->setWordWrap(true);
        field->setMultiline(true);
        field->setAutoSize(TextAutoSize::Left);
        field->setWidth(360);
        field->setStyleSheet(sheet);
        field->setHtmlText(html);
        benchmark::DoNotOptimize(field->height());
    }
    state.counters["bytes"] = double(html.toUtf8().size());
}

void BM_HtmlTextLargeAnswer(benchmark::State& state)
{
    runAnswer(state, largeAnswer(int(state.range(0))));
}
BENCHMARK(BM_HtmlTextLargeAnswer)->ArgName("lines")->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_HtmlTextManyBreaks(benchmark::State& state)
{
    runAnswer(state, manyBreaks(int(state.range(0))));
}
BENCHMARK(BM_HtmlTextManyBreaks)->ArgName("breaks")->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

} // namespace
