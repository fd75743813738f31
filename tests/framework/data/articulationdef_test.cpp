// Articulation definitions: symbol fonts through the host's font table, the automatic
// placement side, and which differences make two definitions different.
#include "framework/data/articulationdef.h"

#include <cstring>
#include <memory>
#include <vector>

#include "boundary/littleendian.h"
#include "boundary/tags.h"
#include "framework/data/fontinfo.h"
#include "tests/support/hostfixture.h"

namespace {

using finalehost::ItemKey;

// The last value the tests change is the 16-bit one at offset 46, which ends exactly at byte 47.
constexpr int kSize = 48;

using Bytes = std::vector<uint8_t>;

// A definition that sets every field: main symbol 'a' in font 1 (Maestro) at 24 points,
// flipped symbol 'b' in font 2 (Arial), automatic placement on side code 1, every switch off,
// and the values the comparison reads all different from each other.
Bytes BaseDefinition() {
  Bytes bytes(kSize);
  // Gives each byte its own value, 0x40 to 0x6F, so a comparison that reads the wrong offset
  // cannot pass by meeting equal bytes. The fields with a meaning of their own are overwritten
  // below.
  for (int i = 0; i < kSize; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(0x40 + i);
  bytes[0] = 'a';
  bytes[1] = 0x01;  // bold
  bytes[2] = 1;
  bytes[3] = 24;
  // The low three bits of this word are the side code and bit 3 turns automatic placement on, so
  // the word is 9 here.
  littleendian::WriteU16(bytes.data(), 10, 0x0008 | 1);
  // The flipped symbol repeats the order of the main one, twelve bytes further on: character,
  // effects, font, size.
  bytes[12] = 'b';
  bytes[13] = 0x00;
  bytes[14] = 2;
  bytes[15] = 12;
  // Bits 1 and 2 of this word mark the main and the flipped symbol as shapes. With zero both are
  // characters of a font.
  littleendian::WriteU16(bytes.data(), 22, 0);
  return bytes;
}

class ArticulationDefTest : public testsupport::HostFixture {
 protected:
  // A definition loaded from the bytes as definition `number`.
  std::unique_ptr<FCArticulationDef> Load(const Bytes& bytes, uint16_t number) {
    // The bytes go through the host, so a test exercises the real load and not a hand-filled
    // object. A failed load is reported but the object is still returned, and the caller owns it.
    PutRecord(tags::kArticulationDef, ItemKey(number), bytes);
    auto definition = std::make_unique<FCArticulationDef>();
    EXPECT_TRUE(definition->Load(number));
    return definition;
  }
};

TEST_F(ArticulationDefTest, AutoPosSideByTheSideCodeOnlyWhenAutomaticPlacementIsOn) {
  // Indexed by side code: code 2 gives side 5. Codes 5 to 7 give 0, the same answer as when
  // automatic placement is off.
  const int sides[] = {2, 3, 5, 4, 1, 0, 0, 0};
  for (uint16_t code = 0; code < 8; ++code) {
    Bytes bytes(kSize);
    littleendian::WriteU16(bytes.data(), 10,
                           static_cast<uint16_t>(0xFFF8 | code));  // every other bit set, bit 3 too
    EXPECT_EQ(Load(bytes, 1)->GetAutoPosSide(), sides[code]) << code;
    // The same code with bit 3 clear and the higher bits still set: code 2 makes 0xFFF2, which
    // must answer 0 where 0xFFFA answered 5.
    littleendian::WriteU16(bytes.data(), 10, static_cast<uint16_t>(0xFFF0 & ~0x0008) | code);
    EXPECT_EQ(Load(bytes, 1)->GetAutoPosSide(), 0) << code;
  }
}

TEST_F(ArticulationDefTest, MainSymbolFontComesFromTheHostUnlessTheSymbolIsAShape) {
  Bytes bytes = BaseDefinition();
  auto definition = Load(bytes, 1);
  char name[256];
  definition->GetMainSymbolFont(&name);
  EXPECT_STREQ(name, "Maestro");
  // The whole 256-byte array is passed by address, so the names to compare are full arrays too,
  // zero-filled after the text. The lower-case one shows that case counts.
  const char maestro[256] = "Maestro";
  const char lower[256] = "maestro";
  EXPECT_TRUE(definition->IsMainSymbolFont(&maestro));
  EXPECT_FALSE(definition->IsMainSymbolFont(&lower));

  littleendian::WriteU16(bytes.data(), 22, 0x0002);
  auto shape = Load(bytes, 2);
  const int asked = Host().CallCount("FX_FontNumToName");
  // The buffer is filled with 'x' first, so an empty name proves that the call wrote a terminator
  // and did not just leave the buffer alone. The call count shows that a shape never asks the host
  // for a font.
  std::memset(name, 'x', sizeof name);
  shape->GetMainSymbolFont(&name);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(Host().CallCount("FX_FontNumToName"), asked);

  // The created font info belongs to the caller. Its size and effects come from bytes 3 and 1 of
  // the definition.
  std::unique_ptr<FCFontInfo> font(definition->CreateMainSymbolFontInfo());
  EXPECT_STREQ(font->GetName(), "Maestro");
  EXPECT_EQ(font->GetSize(), 24);
  EXPECT_EQ(font->GetEffects(), 0x01);
}

TEST_F(ArticulationDefTest, FontSettersTakeTheHostsNumberAndTheLowBytes) {
  FCArticulationDef definition;
  FCFontInfo arial;
  arial.SetName("Arial");
  arial.SetSize(300);  // stored as 44
  // Only the low byte is kept, so 0x0182 reads back as 0x82, just as size 300 (0x012C) becomes
  // 0x2C.
  arial.SetEffects(0x0182);
  definition.SetMainSymbolFontInfo(&arial);
  EXPECT_EQ(definition.GetMainSymbolFontID(), 2);
  EXPECT_EQ(definition.GetMainSymbolSize(), 44);
  EXPECT_EQ(definition.GetMainSymbolEffects(), 0x82);
  // Main and flipped fonts are set independently: the flipped one is still 0 here, and setting it
  // below leaves the main one at 2.
  EXPECT_EQ(definition.GetFlippedSymbolFontID(), 0);

  FCFontInfo maestro;
  maestro.SetName("Finale Maestro");
  maestro.SetSize(14);
  maestro.SetEffects(0x04);
  definition.SetFlippedSymbolFontInfo(&maestro);
  EXPECT_EQ(definition.GetFlippedSymbolFontID(), 3);
  EXPECT_EQ(definition.GetFlippedSymbolSize(), 14);
  EXPECT_EQ(definition.GetFlippedSymbolEffects(), 0x04);
  EXPECT_EQ(definition.GetMainSymbolFontID(), 2);

  // The size is held in one unsigned byte, so -1 reads back as 255.
  definition.SetMainSymbolSize(-1);
  EXPECT_EQ(definition.GetMainSymbolSize(), 0xFF);
  // A name that fills its buffer without a terminator is cut, never read past.
  char unterminated[256];
  std::memset(unterminated, 'A', sizeof unterminated);
  definition.SetFlippedSymbolFont(&unterminated);
  EXPECT_EQ(definition.GetFlippedSymbolFontID(), 0);  // the host knows no such font
}

// Both definitions prepared alike, then one field of the second changed: do they still count
// as identical?
TEST_F(ArticulationDefTest, IsIdenticalToComparesWhatMattersOnly) {
  // The function both prepares the common starting point and apply then changes the second
  // definition alone. The lambdas capture nothing, which lets them convert to these plain function
  // pointers.
  struct Case {
    const char* change;
    void (*both)(Bytes&);
    void (*apply)(Bytes&);
    bool identical;
  };
  auto none = [](Bytes&) {};
  // With both symbols marked as shapes the characters no longer take part in the comparison, so
  // changing either must leave the definitions identical.
  auto shapes = [](Bytes& b) { littleendian::WriteU16(b.data(), 22, 0x0002 | 0x0004); };
  auto manual = [](Bytes& b) {
    littleendian::WriteU16(b.data(), 10, 5);
  };  // automatic placement off, side code 5
  // Some fields count only in part or under a condition. Main effects going from 0x01 to 0x00 make
  // a difference, from 0x01 to 0x09 they do not, and a side code matters only while automatic
  // placement is on.
  const Case cases[] = {
      {"nothing", none, none, true},
      {"main character", none, [](Bytes& b) { b[0] = 'z'; }, false},
      {"main character of shapes", shapes, [](Bytes& b) { b[0] = 'z'; }, true},
      {"flipped character", none, [](Bytes& b) { b[12] = 'z'; }, false},
      {"flipped character of shapes", shapes, [](Bytes& b) { b[12] = 'z'; }, true},
      {"main symbol turned into a shape", none,
       [](Bytes& b) { littleendian::WriteU16(b.data(), 22, 0x0002); }, false},
      {"main font", none, [](Bytes& b) { b[2] = 2; }, false},
      {"main size", none, [](Bytes& b) { b[3] = 25; }, false},
      {"main effect bit 0", none, [](Bytes& b) { b[1] = 0x00; }, false},
      {"main effect bit 3 (not compared)", none, [](Bytes& b) { b[1] = 0x09; }, true},
      {"flipped font", none, [](Bytes& b) { b[14] = 3; }, true},
      {"flipped size and effects", none,
       [](Bytes& b) {
         b[15] = 99;
         b[13] = 0x07;
       },
       true},
      {"automatic placement off", none, [](Bytes& b) { littleendian::WriteU16(b.data(), 10, 1); },
       false},
      {"side code 1 to 6", none, [](Bytes& b) { littleendian::WriteU16(b.data(), 10, 0x0008 | 6); },
       false},
      {"side code without automatic placement", manual,
       [](Bytes& b) { littleendian::WriteU16(b.data(), 10, 2); }, true},
      {"unused bytes", none, [](Bytes& b) { b[4] = b[8] = b[24] = b[26] = b[32] = b[34] = 0; },
       true},
      {"position bits 10, 11 and 15 (not compared)", none,
       [](Bytes& b) { littleendian::WriteU16(b.data(), 10, 0x8C00 | 0x0008 | 1); }, true},
  };
  for (const Case& c : cases) {
    Bytes first = BaseDefinition();
    c.both(first);
    // The copy is taken after the preparation and before the change, so the two differ in the
    // tested field and nothing else.
    Bytes second = first;
    c.apply(second);
    auto reference = Load(first, 1);
    // The definitions are stored under different numbers, so the cases expected to be identical
    // also show that the number is not compared.
    auto other = Load(second, 2);
    EXPECT_TRUE(reference->IsIdenticalTo(reference.get())) << c.change;
    EXPECT_EQ(reference->IsIdenticalTo(other.get()), c.identical) << c.change;
    // Asked in both directions, because a condition read from only one side, such as automatic
    // placement, could give different answers.
    EXPECT_EQ(other->IsIdenticalTo(reference.get()), c.identical) << c.change;
  }
}

// Every compared switch and value on its own makes a difference.
TEST_F(ArticulationDefTest, EachComparedSwitchAndValueMakesADifference) {
  const Bytes base = BaseDefinition();
  auto reference = Load(base, 1);
  // Bits 10, 11 and 15 are left out because they are not compared, and bits 0 to 3 are the side
  // code and its switch, covered above. Bit 4, for example, turns the word 0x0009 into 0x0019.
  for (int bit : {4, 5, 6, 7, 8, 9, 12, 13, 14}) {
    Bytes changed = base;
    littleendian::WriteU16(changed.data(), 10, static_cast<uint16_t>(0x0008 | 1 | (1 << bit)));
    EXPECT_FALSE(reference->IsIdenticalTo(Load(changed, 2).get())) << "position bit " << bit;
  }
  for (int bit : {0, 3, 4, 5, 6}) {
    Bytes changed = base;
    // The base word is 0, so each pass sets a single switch: bit 3 writes 0x0008.
    littleendian::WriteU16(changed.data(), 22, static_cast<uint16_t>(1 << bit));
    EXPECT_FALSE(reference->IsIdenticalTo(Load(changed, 2).get())) << "definition bit " << bit;
  }
  for (int offset : {16, 18, 20, 28, 30, 36, 38, 40, 42, 44, 46}) {
    Bytes changed = base;
    // Changes the high byte of a 16-bit value, which a comparison of low bytes alone would miss.
    // At offset 16, byte 17 goes from 0x51 to 0xD1.
    changed[static_cast<size_t>(offset) + 1] ^= 0x80;
    EXPECT_FALSE(reference->IsIdenticalTo(Load(changed, 2).get())) << "value at " << offset;
  }
}

}  // namespace
