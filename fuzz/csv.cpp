#include "data/CSVLoader.h"
#include "fuzz/FuzzInput.h"

// A CSV table as scripts load it: header, type words and rows, then every cell read back.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::refusedCleanly([&] {
        CSVLoader loader;
        if (!loader.Load(fuzz::text(data, size))) return;
        for (std::int32_t c = 0; c < loader.ColumnCount(); ++c) {
            const CSVLoader::Column* column = loader.GetColumn(c);
            for (std::int32_t row = 0; row < column->RowCount(); ++row) column->GetString(row);
        }
    });
}
