// Sound files from any bytes, as the voice test's player reads them block by
// block and as the ring and tone player reads them whole: the blocks end
// where the reader said the samples end, and a whole sound is exactly the
// samples its header declares.
//
// Input: one byte choosing the block size, then the file.
#include "fuzz/FuzzCheck.h"
#include "platform/Wav.h"

#include <cstdint>
#include <sstream>

using namespace orvanta::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::size_t blockSize = 1 + data[0] * 7u;
    const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);

    WavReader reader;
    std::uint64_t samples = 0;
    std::vector<char> read;
    if (reader.open(std::make_unique<std::istringstream>(file)) == WavOpenResult::Opened) {
        FUZZ_CHECK(reader.availableDataBytes() <= file.size());
        std::vector<char> block(blockSize);
        for (;;) {
            const std::optional<std::size_t> got = reader.read(block.data(), block.size());
            FUZZ_CHECK(got.has_value() && *got <= block.size());
            if (*got == 0) {
                break;
            }
            read.insert(read.end(), block.begin(), block.begin() + static_cast<long>(*got));
            samples += *got;
        }
        FUZZ_CHECK(samples == reader.availableDataBytes());
    }

    if (const std::optional<WavSound> sound = parseWav({file.begin(), file.end()})) {
        FUZZ_CHECK(sound->data.size() == reader.declaredDataBytes() && sound->data == read);
        FUZZ_CHECK(sound->channels == reader.format().channels &&
                   sound->bitsPerSample == reader.format().bitsPerSample &&
                   sound->sampleRate == reader.format().samplesPerSecond);
    }
    return 0;
}
