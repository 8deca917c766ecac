// The decode channels of the play windows, by window index.
// Placeholder: the channels come with the media pipeline; until then the
// registry only records its window capacity.
#pragma once

namespace kessa {

class CDecodeChannelRegistry
{
public:
    static CDecodeChannelRegistry* Instance();
    // Refuses a count above 320; otherwise records it as the capacity.
    bool init(int windowCount);
    int windowCount() const;

private:
    CDecodeChannelRegistry() = default;
    int m_count = 0;
};

} // namespace kessa
