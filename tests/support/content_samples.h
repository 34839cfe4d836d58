#pragma once

// Small files of common kinds, made from the bytes that mark each kind: for
// the tests of the content rule and of the fixes made by it.
#include <QByteArray>
#include <QString>
#include <random>

namespace tessaline::testsupport {

enum class Sample {
  Jpeg,
  Png,
  Gif,
  Pdf,
  Zip,
  WordDocument,
  Mp3,
  Mp4,
  ShellScript,
  Csv,
  Markdown,
  PlainText,
  Empty,
  Noise,
};

// A few hundred bytes of the kind: its marks and some body.
inline QByteArray SampleBytes(Sample sample) {
  const QByteArray body(200, 'x');
  switch (sample) {
    case Sample::Jpeg:
      return QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00",
                        20) +
             body + QByteArray("\xFF\xD9", 2);
    case Sample::Png:
      return QByteArray(
                 "\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02"
                 "\x00\x00\x00\x90\x77\x53\xDE",
                 33) +
             QByteArray("\x00\x00\x00\x00IEND\xAE\x42\x60\x82", 12);
    case Sample::Gif:
      return QByteArray(
          "GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\xFF\xFF\x00\x00\x00!\xF9\x04\x01"
          "\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
          43);
    case Sample::Pdf:
      return QByteArray(
          "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n"
          "trailer\n<< /Root 1 0 R >>\n%%EOF\n");
    case Sample::Zip:
      // A local header for "hello.txt", stored, then its bytes.
      return QByteArray(
          "PK\x03\x04\x0A\x00\x00\x00\x00\x00\x00\x00\x21\x00\x86\xA6\x10\x36\x06"
          "\x00\x00\x00\x06\x00\x00\x00\x09\x00\x00\x00hello.txthello\n",
          45);
    case Sample::WordDocument:
      // An Office Open XML document is a zip whose first member says what
      // its parts are.
      return QByteArray(
                 "PK\x03\x04\x14\x00\x06\x00\x08\x00\x00\x00\x21\x00\x00\x00\x00\x00\x00"
                 "\x00\x00\x00\x00\x00\x00\x00\x13\x00\x00\x00[Content_Types].xml",
                 49) +
             QByteArray(
                 "<?xml version=\"1.0\"?><Types><Override PartName=\"/word/document.xml\"/>"
                 "</Types>");
    case Sample::Mp3:
      return QByteArray(
                 "ID3\x03\x00\x00\x00\x00\x00\x0A\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                 "\xFF\xFB\x90\x64",
                 24) +
             QByteArray(200, '\0');
    case Sample::Mp4:
      return QByteArray(
          "\x00\x00\x00\x18"
          "ftypmp42\x00\x00\x00\x00mp42isom\x00\x00\x00\x08"
          "free",
          32);
    case Sample::ShellScript:
      return QByteArray("#!/bin/sh\necho \"hello\"\n");
    case Sample::Csv:
      return QByteArray("id,name,amount\n1,Ana,12.50\n2,Rui,7.25\n");
    case Sample::Markdown:
      return QByteArray(
          "# Notes\n\nSome *notes* with a [link](https://example.org).\n\n- one\n- two\n");
    case Sample::PlainText:
      return QByteArray("Dear Ana,\nthe meeting is on Monday.\n");
    case Sample::Empty:
      return {};
    case Sample::Noise: {
      // Bytes of no kind, the same on every run: a control character first,
      // so that they cannot pass for text.
      std::mt19937 generator(29);
      QByteArray bytes(1, '\x01');
      for (int i = 0; i < 600; ++i) bytes += char(generator() & 0xFF);
      return bytes;
    }
  }
  return {};
}

}  // namespace tessaline::testsupport
