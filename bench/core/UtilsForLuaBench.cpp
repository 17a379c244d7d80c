/*
 * Times the rewriting of emoji sizes on one chat text that is built before the loop and reused
 * unchanged.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "core/UtilsForLua.h"

namespace {

// About 10 KB of chat: plain lines with an emoji tag every few lines.
std::string chatText() {
    std::string text;
    // The size is checked before each line is added, so the text ends at the first whole line that
    // reaches 10,240 bytes.
    for (int line = 0; text.size() < 10 * 1024; ++line) {
        text += "玩家" + std::to_string(line) + ": 今天一起去副本吗 see you at the gate ";
        if (line % 3 == 0) {
            text +=
                "<quad name=emoj_" + std::to_string(line % 40) + " size=24 width=1.2 height=1 />";
        }
        text += "\n";
    }
    return text;
}

void BM_EmojiSizeRewriteOnChat(benchmark::State& state) {
    const std::string text = chatText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(UtilsForLua::GetRichTextWithEmojSize(text, 30, 45));
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_EmojiSizeRewriteOnChat)->Unit(benchmark::kMicrosecond);

}  // namespace
