// Builders of small workbooks for the reader's tests and fuzz seeds: zip
// packages from named parts, and legacy .xls compound files from BIFF records.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Header-only, so the tests and the fuzz seed tool can both use it without
// another library target.
namespace kestrune::sheets::testfiles {

inline std::string le16(uint16_t v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
inline std::string le32(uint32_t v) {
  return le16(static_cast<uint16_t>(v & 0xFFFF)) + le16(static_cast<uint16_t>(v >> 16));
}
inline std::string le64(uint64_t v) {
  return le32(static_cast<uint32_t>(v & 0xFFFFFFFF)) + le32(static_cast<uint32_t>(v >> 32));
}

inline void append(std::string& out, std::initializer_list<std::string_view> parts) {
  for (std::string_view p : parts) out.append(p);
}

inline uint32_t crc32(const std::string& data) {
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A zip archive (stored, not compressed) of the given entries, in order.
inline std::string zip(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out, central;
  for (const auto& [name, data] : entries) {
    uint32_t offset = static_cast<uint32_t>(out.size());
    std::string common = le16(20) + le16(0) + le16(0) + le16(0) + le16(0x21) + le32(crc32(data)) +
                         le32(static_cast<uint32_t>(data.size())) +
                         le32(static_cast<uint32_t>(data.size())) +
                         le16(static_cast<uint16_t>(name.size())) + le16(0);
    append(out, {le32(0x04034b50), common, name, data});
    append(central, {le32(0x02014b50), le16(20), common, le16(0), le16(0), le16(0), le32(0),
                     le32(offset), name});
  }
  uint32_t cd_offset = static_cast<uint32_t>(out.size());
  out += central;
  out += le32(0x06054b50) + le16(0) + le16(0) + le16(static_cast<uint16_t>(entries.size())) +
         le16(static_cast<uint16_t>(entries.size())) + le32(static_cast<uint32_t>(central.size())) +
         le32(cd_offset) + le16(0);
  return out;
}

// An .xlsx package with one worksheet per given sheet XML body (the part
// inside <worksheet>), named "Sheet1", "Sheet2", …, and optional shared strings.
inline std::string xlsx(const std::vector<std::string>& sheet_bodies,
                        const std::vector<std::string>& shared_strings = {}) {
  const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::vector<std::pair<std::string, std::string>> parts;
  parts.emplace_back("_rels/.rels",
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                     "relationships\"><Relationship Id=\"rId1\" Type=\"" +
                         rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
  std::string sheets, rels;
  for (size_t i = 0; i < sheet_bodies.size(); ++i) {
    std::string n = std::to_string(i + 1);
    append(sheets, {"<sheet name=\"Sheet", n, "\" sheetId=\"", n, "\" r:id=\"rId", n, "\"/>"});
    append(rels, {"<Relationship Id=\"rId", n, "\" Type=\"", rel,
                  "/worksheet\" Target=\"worksheets/sheet", n, ".xml\"/>"});
    parts.emplace_back("xl/worksheets/sheet" + n + ".xml",
                       "<worksheet xmlns=\"" + ns + "\">" + sheet_bodies[i] + "</worksheet>");
  }
  if (!shared_strings.empty()) {
    rels += "<Relationship Id=\"rIdS\" Type=\"" + rel +
            "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    std::string sst = "<sst xmlns=\"" + ns + "\">";
    for (const auto& s : shared_strings) sst += "<si>" + s + "</si>";
    parts.emplace_back("xl/sharedStrings.xml", sst + "</sst>");
  }
  parts.emplace_back("xl/workbook.xml", "<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel +
                                            "\"><sheets>" + sheets + "</sheets></workbook>");
  parts.emplace_back("xl/_rels/workbook.xml.rels",
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                     "relationships\">" +
                         rels + "</Relationships>");
  return zip(parts);
}

// An .ods package whose content.xml spreadsheet body is the given XML.
inline std::string ods(const std::string& spreadsheet_body) {
  return zip(
      {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
       {"content.xml",
        "<office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\">"
        "<office:body><office:spreadsheet>" +
            spreadsheet_body + "</office:spreadsheet></office:body></office:document-content>"}});
}

// One BIFF record: type, then its data.
inline std::string record(uint16_t type, const std::string& data) {
  return le16(type) + le16(static_cast<uint16_t>(data.size())) + data;
}

// A BIFF8 workbook with one worksheet named "S" whose cell records are
// given (and any extra globals records, such as a shared string table),
// wrapped in a compound file as a spreadsheet program writes it.
inline std::string xls(const std::string& sheet_cell_records,
                       const std::string& globals_records = "") {
  auto bof = [](uint16_t kind) {
    return record(0x0809,
                  le16(0x0600) + le16(kind) + le16(0x0DBB) + le16(0x07CC) + le32(0) + le32(0x06));
  };
  std::string eof = record(0x000A, "");
  std::string xfs;
  for (int i = 0; i < 16; ++i) {
    xfs +=
        record(0x00E0, le16(0) + le16(0) + le16(i < 15 ? 0xFFF5 : 0x0001) + std::string(14, '\0'));
  }
  // Globals: BOF, code page (UTF-16), XFs, one sheet entry, EOF; the sheet's
  // offset is known once the globals' length is.
  std::string head = bof(0x0005) + record(0x0042, le16(1200)) + xfs + globals_records;
  // Visible worksheet, then the name: one character, stored one byte each.
  std::string bound_tail = std::string("\0\0\x01\0S", 5);
  size_t globals_size = head.size() + 4 + 4 + bound_tail.size() + eof.size();
  std::string globals =
      head + record(0x0085, le32(static_cast<uint32_t>(globals_size)) + bound_tail) + eof;
  std::string sheet = bof(0x0010) +
                      record(0x0200, le32(0) + le32(16) + le16(0) + le16(8) + le16(0)) +
                      sheet_cell_records + eof;
  std::string stream = globals + sheet;
  // Streams under 4096 bytes would live in the mini stream; zero bytes after
  // the last record make it a whole-sector stream, as spreadsheet programs do.
  if (stream.size() < 4096) stream.resize(4096, '\0');

  const uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF;
  size_t stream_sectors = (stream.size() + 511) / 512;
  std::string fat = le32(0xFFFFFFFD) + le32(kEnd);
  for (size_t i = 0; i < stream_sectors; ++i) {
    fat += le32(i + 1 == stream_sectors ? kEnd : static_cast<uint32_t>(3 + i));
  }
  while (fat.size() < 512) fat += le32(kFree);

  auto dir_entry = [&](const std::u16string& name, uint8_t type, uint32_t child, uint32_t start,
                       uint32_t size) {
    std::string e;
    for (char16_t ch : name) e += le16(static_cast<uint16_t>(ch));
    e += le16(0);
    e.resize(64, '\0');
    e += le16(static_cast<uint16_t>(name.empty() ? 0 : (name.size() + 1) * 2));
    e += static_cast<char>(type);
    e += static_cast<char>(1);  // black
    e += le32(kFree) + le32(kFree) + le32(child);
    e += std::string(16 + 4 + 16, '\0');  // class id, state, times
    e += le32(start) + le64(size);
    return e;
  };
  std::string dir = dir_entry(u"Root Entry", 5, 1, kEnd, 0) +
                    dir_entry(u"Workbook", 2, kFree, 2, static_cast<uint32_t>(stream.size())) +
                    dir_entry(u"", 0, kFree, 0, 0) + dir_entry(u"", 0, kFree, 0, 0);

  std::string header = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(16, '\0') +
                       le16(0x3E) + le16(3) + le16(0xFFFE) + le16(9) + le16(6) +
                       std::string(6, '\0') + le32(0) + le32(1) + le32(1) + le32(0) + le32(4096) +
                       le32(kEnd) + le32(0) + le32(kEnd) + le32(0) + le32(0);
  while (header.size() < 512) header += le32(kFree);
  stream.resize(stream_sectors * 512, '\0');
  return header + fat + dir + stream;
}

}  // namespace kestrune::sheets::testfiles
