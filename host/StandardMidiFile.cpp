/*
 * Parses a standard MIDI file in memory. read narrows the window to the RIFF data chunk when there
 * is one, and readHeader consumes MThd. Each MTrk then goes as a window of its own to readTrack,
 * which hands every event to readChannelMessage or readMetaOrSysex to append to events or
 * tempoEvents. Windows keep the file's offsets, so every failure names a byte of the whole file; a
 * failed read keeps what it appended before the failure.
 */
#include "StandardMidiFile.h"

#include <cstring>

namespace
{
juce::Result failAt (const juce::String& what, size_t offset)
{
    return juce::Result::fail (what + " at byte " + juce::String ((juce::int64) offset));
}

juce::String hexByte (juce::uint8 byte)
{
    // Two upper-case hex digits after 0x, padded on the left: byte 10 gives 0x0A.
    return "0x" + juce::String::toHexString ((int) byte).paddedLeft ('0', 2).toUpperCase();
}

// Data bytes that follow a channel status: program change and channel pressure have one.
int dataBytesOfChannelStatus (juce::uint8 status)
{
    const auto kind = status & 0xf0;
    // Only the top four bits choose: 0xC3 gives 1, while 0x93 or 0xE0 gives 2.
    return kind == 0xc0 || kind == 0xd0 ? 1 : 2;
}

constexpr juce::uint8 metaStatus = 0xff, sysexStatus = 0xf0, sysexEscapeStatus = 0xf7, tempoMetaType = 0x51;
constexpr int maxVariableLengthBytes = 4;
constexpr juce::uint32 maxFormat = 2;
} // namespace

// A window on the file's bytes that never reads past its end; offsets are the file's.
class StandardMidiFile::Reader
{
public:
    // peek, skip and the number reads trust the caller to have checked remaining() first, which
    // keeps position at or below limit.
    Reader (const juce::uint8* fileStart, size_t begin, size_t end) : bytes (fileStart), position (begin), limit (end) {}

    size_t offset() const noexcept      { return position; }
    size_t remaining() const noexcept   { return limit - position; }
    bool atEnd() const noexcept         { return position >= limit; }
    juce::uint8 peek() const noexcept   { return bytes[position]; }
    void skip (size_t count) noexcept   { position += count; }

    bool startsWith (const char* tag) const noexcept
    {
        return remaining() >= 4 && std::memcmp (bytes + position, tag, 4) == 0;
    }

    // The next count bytes as a window of their own; the caller checked they are there.
    Reader take (size_t count) noexcept
    {
        // The part shares the file's pointer and offsets, and this window moves past the part at
        // once.
        Reader part (bytes, position, position + count);
        position += count;
        return part;
    }

    const juce::uint8* data() const noexcept  { return bytes + position; }

    juce::uint32 bigEndian (int count) noexcept
    {
        juce::uint32 value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 8) | bytes[position++];
        return value;
    }

    juce::uint32 littleEndian32() noexcept
    {
        juce::uint32 value = 0;
        // Least significant byte first, as RIFF stores lengths: 06 00 00 00 gives 6.
        for (int i = 0; i < 4; ++i)
            value |= (juce::uint32) bytes[position++] << (8 * i);
        return value;
    }

    // A variable-length number of at most four bytes, as every length and delta time is.
    juce::Result variableLength (const char* what, juce::uint32& value)
    {
        const auto start = position;
        value = 0;

        // Seven bits per byte, a set top bit meaning another follows: 81 40 gives 128 + 0x40 =
        // 192. At most 28 bits, so value cannot overflow.
        for (int i = 0; i < maxVariableLengthBytes; ++i)
        {
            if (atEnd())
                return failAt (juce::String ("the track ends inside the ") + what + " that starts", start);

            const auto byte = bytes[position++];
            value = (value << 7) | (byte & 0x7fu);

            if ((byte & 0x80) == 0)
                return juce::Result::ok();
        }

        // Reached only when the fourth byte still has its top bit set; the offset is where the
        // number began.
        return failAt (juce::String ("a ") + what + " longer than four bytes", start);
    }

private:
    const juce::uint8* bytes;
    size_t position, limit;
};

juce::Result StandardMidiFile::read (const void* data, size_t numBytes)
{
    events.clear();
    tempoEvents.clear();
    timeFormat = 0;

    Reader file (static_cast<const juce::uint8*> (data), 0, numBytes);

    // RIFF MIDI: the standard file is the "data" chunk among the RIFF chunks.
    if (file.startsWith ("RIFF") && file.remaining() >= 12 && std::memcmp (file.data() + 8, "RMID", 4) == 0)
    {
        // Past the RIFF tag, its size field, which is not checked, and the RMID form type; the
        // chunk walk below is bounded by the file instead.
        file.skip (12);

        for (;;)
        {
            if (file.remaining() < 8)
                return failAt ("a RIFF MIDI file without a data chunk, ending", file.offset());

            const auto chunkStart = file.offset();
            const bool isData = file.startsWith ("data");
            file.skip (4);
            const auto length = file.littleEndian32();

            if (length > file.remaining())
                return failAt ("a RIFF chunk of " + juce::String (length) + " bytes running past the end of the file",
                               chunkStart);

            if (isData)
            {
                // From here on the file is just the data chunk: RIFF chunks after it are never
                // looked at.
                file = file.take (length);
                break;
            }

            // RIFF chunks are padded to an even length.
            file.skip (length);
            if ((length & 1) != 0 && ! file.atEnd())
                file.skip (1);
        }
    }

    size_t numTracks = 0;
    if (const auto header = readHeader (file, numTracks); header.failed())
        return header;

    size_t tracksFound = 0;

    while (! file.atEnd())
    {
        const auto chunkStart = file.offset();

        if (file.remaining() < 8)
            return failAt ("a chunk header cut off by the end of the file", chunkStart);

        const bool isTrack = file.startsWith ("MTrk");
        file.skip (4);
        const auto length = file.bigEndian (4);

        if (length > file.remaining())
            return failAt ("a chunk of " + juce::String (length) + " bytes running past the end of the file", chunkStart);

        // take moves past the chunk whether or not it is a track, so a skipped chunk needs nothing
        // more.
        auto chunk = file.take (length);

        // Chunks of other types are skipped, as the format asks of readers.
        if (! isTrack)
            continue;

        if (tracksFound == numTracks)
            return failAt ("a track beyond the " + juce::String ((int) numTracks) + " the header declares", chunkStart);

        if (const auto track = readTrack (chunk, (int) tracksFound); track.failed())
            return track;

        ++tracksFound;
    }

    if (tracksFound != numTracks)
        return failAt ("the end of the file after " + juce::String ((int) tracksFound) + " of the "
                           + juce::String ((int) numTracks) + " tracks the header declares",
                       file.offset());

    return juce::Result::ok();
}

juce::Result StandardMidiFile::readHeader (Reader& file, size_t& numTracks)
{
    const auto start = file.offset();

    if (! file.startsWith ("MThd") || file.remaining() < 8)
        return failAt ("no MThd header", start);

    file.skip (4);
    const auto length = file.bigEndian (4);

    if (length < 6)
        return failAt ("a header of " + juce::String (length) + " bytes, shorter than 6,", start);
    if (length > file.remaining())
        return failAt ("a header of " + juce::String (length) + " bytes running past the end of the file", start);

    // A longer header may carry fields of a later version: they are skipped.
    auto header = file.take (length);
    const auto formatOffset = header.offset();
    const auto format = header.bigEndian (2);
    numTracks = header.bigEndian (2);
    const auto divisionOffset = header.offset();
    // Cast to short so SMPTE divisions read negative: 0x01E0 is 480 ticks per quarter note, 0xE728
    // is -25 frames per second with 40 ticks per frame.
    timeFormat = (short) header.bigEndian (2);

    if (format > maxFormat)
        return failAt ("format " + juce::String (format) + ", not 0, 1 or 2,", formatOffset);
    if (format == 0 && numTracks != 1)
        return failAt ("format 0 with " + juce::String ((int) numTracks) + " tracks instead of 1", formatOffset);

    // SMPTE: frames per second in the negated high byte, ticks per frame in the low one.
    if (timeFormat == 0 || (timeFormat < 0 && (-(timeFormat >> 8) <= 0 || (timeFormat & 0xff) == 0)))
        return failAt ("a time division without ticks", divisionOffset);

    return juce::Result::ok();
}

juce::Result StandardMidiFile::readTrack (Reader& track, int trackIndex)
{
    // Ticks start at 0 in each track and add up its deltas, so every track keeps its own count
    // from the file's start.
    Position at { 0, trackIndex, 0 };
    // 0 means no running status yet: the first event of a track must carry its status byte.
    juce::uint8 runningStatus = 0;

    while (! track.atEnd())
    {
        juce::uint32 delta = 0;
        if (const auto read = track.variableLength ("delta time", delta); read.failed())
            return read;

        // at.offset is where the status byte sits, or under running status the first data byte,
        // not where the delta began.
        at.tick += delta;
        at.offset = track.offset();

        if (track.atEnd())
            return failAt ("the track ends after a delta time, with no event", at.offset);

        // Peeked, not taken: under running status this byte is data and stays for
        // readChannelMessage.
        auto status = track.peek();

        if (status >= 0x80)
            track.skip (1);
        else if (runningStatus == 0)
            return failAt ("a data byte (" + hexByte (status) + ") with no running status", at.offset);
        else
            status = runningStatus;

        // Only channel statuses become the running status; F0, F7 and FF leave it as it was.
        if (status < 0xf0)
            runningStatus = status;

        // Everything from F0 up goes to readMetaOrSysex, which refuses what a file cannot hold.
        const auto read = status < 0xf0 ? readChannelMessage (track, status, at) : readMetaOrSysex (track, status, at);
        if (read.failed())
            return read;
    }

    return juce::Result::ok();
}

juce::Result StandardMidiFile::readChannelMessage (Reader& track, juce::uint8 status, const Position& at)
{
    const int numData = dataBytesOfChannelStatus (status);

    if (track.remaining() < (size_t) numData)
        return failAt ("a channel message running past the end of its track", at.offset);

    juce::uint8 message[3] = { status, 0, 0 };

    for (int i = 1; i <= numData; ++i)
    {
        // A status byte inside the data fails at its own offset, not the event's.
        if (track.peek() >= 0x80)
            return failAt ("status byte " + hexByte (track.peek()) + " where a data byte belongs", track.offset());
        message[i] = track.peek();
        track.skip (1);
    }

    // With running status 0x90 and bytes 3C 40 the message is 90 3C 40; a program change C5 07
    // gives two bytes.
    events.push_back ({ at.tick, at.track, juce::MidiMessage (message, 1 + numData) });
    return juce::Result::ok();
}

juce::Result StandardMidiFile::readMetaOrSysex (Reader& track, juce::uint8 status, const Position& at)
{
    // Only FF, F0 and F7 pass; F1 to F6 and F8 to FE are refused at the event's offset.
    if (status != metaStatus && status != sysexStatus && status != sysexEscapeStatus)
        return failAt ("status byte " + hexByte (status) + ", which a MIDI file cannot hold,", at.offset);

    juce::uint8 metaType = 0;

    if (status == metaStatus)
    {
        if (track.atEnd())
            return failAt ("a meta event cut off by the end of its track", at.offset);
        metaType = track.peek();
        track.skip (1);
    }

    juce::uint32 length = 0;
    if (const auto read = track.variableLength ("length", length); read.failed())
        return read;

    // The payload must fit in what is left of the track, not merely of the file.
    if (length > track.remaining())
        return failAt ((status == metaStatus ? "a meta event of " : "a sysex event of ") + juce::String (length)
                           + " bytes running past the end of its track",
                       at.offset);

    const auto* payload = track.data();
    track.skip (length);

    if (status == metaStatus && metaType == tempoMetaType)
    {
        // Three bytes big-endian: 07 A1 20 gives 500000 microseconds per quarter note. Bytes past
        // the third are ignored.
        const auto tempo = length >= 3 ? ((juce::uint32) payload[0] << 16) | ((juce::uint32) payload[1] << 8) | payload[2] : 0u;
        tempoEvents.push_back ({ at.tick, tempo, at.offset });
    }
    else if (status == sysexStatus)
    {
        // The instrument gets the message as it would arrive on a cable: F0, then the data.
        juce::HeapBlock<juce::uint8> message (length + 1);
        // The file's sysex data leaves out the leading F0, so it is put back: file bytes F0 03 43
        // 10 F7 give the message F0 43 10 F7.
        message[0] = sysexStatus;
        std::memcpy (message + 1, payload, length);
        events.push_back ({ at.tick, at.track, juce::MidiMessage (message, (int) length + 1) });
    }
    // Other meta events and escaped bytes (F7) are not for the instrument.

    return juce::Result::ok();
}
