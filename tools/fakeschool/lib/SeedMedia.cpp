/*
 * Makes the files the fake school serves, writing each format byte by byte: PNG pictures of a
 * disc, a PDF with one line of text per page, an uncompressed AVI of a moving disc, a one-second
 * WAV tone and small HTML pages. PNG output goes through chunk, which adds each chunk's big-endian
 * length and CRC-32. AVI output goes through riffChunk and riffList, which add RIFF's
 * little-endian sizes and padding. seedFiles calls these with fixed sizes and colours and pairs
 * each result with a file name and MIME type.
 */
#include "Seed.h"

#include <QtEndian>
#include <array>
#include <cmath>

namespace fake::seed {

namespace {

quint32 crc32(const QByteArray &bytes)
{
    // The 256-entry table is built once, on the first call, by running each byte value through
    // eight shift-and-xor steps; later calls only look values up.
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // Starts from all ones and inverts at the end, as the PNG CRC does; each byte indexes the
    // table together with the low byte of the running value.
    quint32 c = 0xFFFFFFFFu;
    for (char ch : bytes)
        c = table[(c ^ quint8(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

QByteArray be32(quint32 v)
{
    QByteArray b(4, Qt::Uninitialized);
    qToBigEndian(v, b.data());
    return b;
}

QByteArray chunk(const QByteArray &type, const QByteArray &data)
{
    // Length counts the data only; the CRC covers type and data but not the length. An empty IEND
    // is 12 bytes.
    return be32(quint32(data.size())) + type + data + be32(crc32(type + data));
}

// A small RGB picture: a disc of one colour on a pale background, so that something shows.
QByteArray png(int size, quint32 rgb)
{
    QByteArray raw;
    // Each row is one filter byte plus 3 bytes per pixel: for size 96 that is 96 * 289 = 27744
    // bytes.
    raw.reserve(size * (size * 3 + 1));
    // Radius is 40% of the side; the +0.5 tests each pixel's centre, so for size 96 the disc is
    // centred between pixels 47 and 48.
    const double r = size * 0.4;
    for (int y = 0; y < size; ++y) {
        raw += char(0); // filter: none
        for (int x = 0; x < size; ++x) {
            const double dx = x - size / 2.0 + 0.5;
            const double dy = y - size / 2.0 + 0.5;
            const bool inside = dx * dx + dy * dy <= r * r;
            const quint32 c = inside ? rgb : 0xF2F4F7u;
            raw += char((c >> 16) & 0xFF);
            raw += char((c >> 8) & 0xFF);
            raw += char(c & 0xFF);
        }
    }
    // 13 bytes of IHDR data: width and height both size, then depth, colour type and three zero
    // method bytes.
    QByteArray header = be32(quint32(size)) + be32(quint32(size));
    header += char(8); // bit depth
    header += char(2); // colour type: RGB
    header += QByteArray(3, '\0'); // compression, filter, interlace
    // qCompress puts a 4-byte length before the zlib stream that PNG wants.
    const QByteArray zlib = qCompress(raw).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib) + chunk("IEND", {});
}

// A PDF with one line of text on each page.
QByteArray pdf(const QList<QByteArray> &lines)
{
    const int pages = int(lines.size());
    // Objects: 1 catalog, 2 page tree, 3 font, then a page and its content per page.
    QList<QByteArray> objects = {"<< /Type /Catalog /Pages 2 0 R >>", QByteArray(),
                                 "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray kids;
    for (int i = 0; i < pages; ++i) {
        // Page i is object 4 + 2i and its content stream the next object, matching the append
        // order below; the second page (i 1) is object 6 with content 7.
        const int page = 4 + 2 * i;
        kids += QByteArray::number(page) + " 0 R ";
        // The line sits in 28 pt near the top-left of a 595 by 842 point page, the page number in
        // 120 pt near the middle; Length is the exact byte count of this text.
        const QByteArray content = "BT /F1 28 Tf 72 760 Td (" + lines.at(i) + ") Tj ET\n"
            "BT /F1 120 Tf 250 380 Td (" + QByteArray::number(i + 1) + ") Tj ET\n";
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents "
                       + QByteArray::number(page + 1) + " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
        objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream");
    }
    // Filled last because Kids is known only after the loop; the slot at index 1 keeps it object
    // 2. An empty list gives Kids [] and Count 0.
    objects[1] = "<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " + QByteArray::number(pages) + " >>";
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Each object's byte offset is taken just before it is written, as the xref table needs
        // the exact positions.
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // Entry 0 is the free-list head, then one 20-byte line per object; three pages make 9 objects,
    // so the table and Size hold 10 entries.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype o : offsets)
        out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    // startxref gives the byte offset where the xref keyword begins.
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, Qt::Uninitialized);
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le16(quint16 v)
{
    QByteArray b(2, Qt::Uninitialized);
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray riffChunk(const QByteArray &id, const QByteArray &data)
{
    // Size excludes the pad byte added after odd-length data: 3 bytes of data make 12 bytes in
    // all.
    return id + le32(quint32(data.size())) + data + (data.size() % 2 ? QByteArray(1, '\0') : QByteArray());
}

QByteArray riffList(const QByteArray &type, const QByteArray &data)
{
    // A LIST chunk whose size also counts the 4-byte list type.
    return riffChunk("LIST", type + data);
}

// A few seconds of uncompressed video in an AVI file: a coloured disc crossing a pale field.
// Every player reads it without a codec of its own.
QByteArray avi(int width, int height, int fps, int frames)
{
    // Rows are padded to a multiple of 4 bytes: width 160 gives 480, width 161 gives 484.
    const int stride = (width * 3 + 3) & ~3;
    const quint32 frameBytes = quint32(stride * height);
    QByteArray movi;
    QByteArray index;
    for (int f = 0; f < frames; ++f) {
        QByteArray frame(frameBytes, Qt::Uninitialized);
        // The centre moves linearly from 15% to 85% of the width across the frames; max(1, ...)
        // avoids dividing by zero for a single frame, which sits at 15%.
        const double cx = width * (0.15 + 0.7 * f / std::max(1, frames - 1));
        const double cy = height / 2.0;
        const double r = height * 0.3;
        for (int y = 0; y < height; ++y) {
            // Rows are stored bottom-up, pixels as blue, green, red.
            char *row = frame.data() + (height - 1 - y) * stride;
            for (int x = 0; x < width; ++x) {
                const bool inside = (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
                row[x * 3] = char(inside ? 0xD9 : 0xF7);
                row[x * 3 + 1] = char(inside ? 0x7B : 0xF4);
                row[x * 3 + 2] = char(inside ? 0x3D : 0xF2);
            }
        }
        // Written before this frame is appended, so movi.size() is its start; offsets count from
        // the 4-byte movi type, so frame 0 is at 4 and each next one 8 + frameBytes later, as
        // frameBytes is even and needs no pad.
        index += "00db" + le32(0x10) + le32(quint32(4 + movi.size())) + le32(frameBytes);
        movi += riffChunk("00db", frame);
    }
    // Microseconds per frame come first (200000 at 5 fps), so fps must be non-zero; bytes per
    // second is frameBytes times fps, and the suggested buffer is one frame.
    const QByteArray avih = le32(quint32(1000000 / fps)) + le32(frameBytes * quint32(fps)) + le32(0) + le32(0x10)
        + le32(quint32(frames)) + le32(0) + le32(1) + le32(frameBytes) + le32(quint32(width)) + le32(quint32(height))
        + QByteArray(16, '\0');
    // Scale 1 and rate fps make the stream play fps frames per second; its length is the frame
    // count.
    const QByteArray strh = QByteArray("vids") + QByteArray("DIB ") + le32(0) + le16(0) + le16(0) + le32(0) + le32(1)
        + le32(quint32(fps)) + le32(0) + le32(quint32(frames)) + le32(frameBytes) + le32(0xFFFFFFFF) + le32(0)
        + le16(0) + le16(0) + le16(quint16(width)) + le16(quint16(height));
    // A 40-byte bitmap header: positive height means rows stored bottom-up, as the frames are
    // written; one plane, 24 bits, no compression.
    const QByteArray strf = le32(40) + le32(quint32(width)) + le32(quint32(height)) + le16(1) + le16(24) + le32(0)
        + le32(frameBytes) + le32(0) + le32(0) + le32(0) + le32(0);
    const QByteArray hdrl = riffChunk("avih", avih) + riffList("strl", riffChunk("strh", strh) + riffChunk("strf", strf));
    const QByteArray body = QByteArray("AVI ") + riffList("hdrl", hdrl) + riffList("movi", movi) + riffChunk("idx1", index);
    return riffChunk("RIFF", body);
}

// One second of a 440 Hz tone: 16-bit PCM, mono, 11025 Hz.
QByteArray wav()
{
    const int rate = 11025;
    // Two bytes per sample: 22050 bytes for the second.
    QByteArray samples(rate * 2, Qt::Uninitialized);
    for (int i = 0; i < rate; ++i) {
        // Amplitude 8000, about a quarter of the 16-bit range.
        const auto v = qint16(std::lround(8000 * std::sin(2 * M_PI * 440 * i / rate)));
        qToLittleEndian(v, samples.data() + i * 2);
    }
    // PCM format 1, one channel, the rate, byte rate rate * 2, block align 2, 16 bits per sample.
    QByteArray fmt = le16(1) + le16(1) + le32(rate) + le32(rate * 2) + le16(2) + le16(16);
    // The 36 covers WAVE, the 24-byte fmt chunk and the 8-byte data header; with 22050 sample
    // bytes the RIFF size is 22086.
    return "RIFF" + le32(quint32(36 + samples.size())) + "WAVE" + "fmt " + le32(16) + fmt + "data"
        + le32(quint32(samples.size())) + samples;
}

QByteArray page(const QString &title, const QString &body)
{
    // The title fills both %1 places, the window title and the heading.
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                          "<body style=\"font-family:sans-serif;margin:2em\"><h1>%1</h1><p>%2</p></body></html>")
        .arg(title, body)
        .toUtf8();
}

} // namespace

QList<File> seedFiles()
{
    // The three image names used by Links::file in the lesson seed are here; intro.avi is 20
    // frames at 5 fps, four seconds of 57600-byte frames.
    return {
        {QStringLiteral("avatar.png"), "image/png", png(96, 0x3D7BD9)},
        {QStringLiteral("teacher.png"), "image/png", png(96, 0xE8A33D)},
        {QStringLiteral("cover.png"), "image/png", png(160, 0x58B368)},
        {QStringLiteral("question.png"), "image/png", png(120, 0xC74B50)},
        {QStringLiteral("answer.png"), "image/png", png(120, 0x7B5CD6)},
        {QStringLiteral("notes.pdf"), "application/pdf",
         pdf({"Harborvale lesson notes", "Harborvale lesson notes: the poem", "Harborvale lesson notes: exercises"})},
        {QStringLiteral("intro.avi"), "video/x-msvideo", avi(160, 120, 5, 20)},
        {QStringLiteral("listening.wav"), "audio/wav", wav()},
        {QStringLiteral("reading.html"), "text/html; charset=utf-8",
         page(QStringLiteral("拓展阅读"), QStringLiteral("静夜思 · 李白：床前明月光，疑是地上霜。"))},
        {QStringLiteral("about.html"), "text/html; charset=utf-8",
         page(QStringLiteral("Harborvale 示范学校"), QStringLiteral("The demo school of the Harborvale client."))},
        // Office files are only downloaded and handed to the desktop; their content does not matter here.
        {QStringLiteral("worksheet.docx"), "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
         "Harborvale worksheet\n"},
        {QStringLiteral("slides.pptx"), "application/vnd.openxmlformats-officedocument.presentationml.presentation",
         "Harborvale slides\n"},
        {QStringLiteral("scores.xlsx"), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
         "Harborvale scores\n"},
        {QStringLiteral("vocabulary.txt"), "text/plain; charset=utf-8", "moon\nfrost\nhome\n"},
    };
}

} // namespace fake::seed
