#include "platform/base/sddl_trust.h"

#include <cstdint>
#include <map>
#include <vector>

namespace platform {

namespace {

// The access bits that matter, as winnt.h numbers them for files.
constexpr uint32_t kWriteData = 0x2;     // write data, add a file to a folder
constexpr uint32_t kAppendData = 0x4;    // append, add a folder to a folder
constexpr uint32_t kDeleteChild = 0x40;  // delete what lies in a folder
constexpr uint32_t kDelete = 0x10000;
constexpr uint32_t kWriteDac = 0x40000;
constexpr uint32_t kWriteOwner = 0x80000;
constexpr uint32_t kFileAll = 0x1F01FF;
constexpr uint32_t kFileGenericWrite = 0x120116;
constexpr uint32_t kFileGenericRead = 0x120089;
constexpr uint32_t kFileGenericExecute = 0x1200A0;
constexpr uint32_t kGenericAll = 0x10000000;
constexpr uint32_t kGenericExecute = 0x20000000;
constexpr uint32_t kGenericWrite = 0x40000000;
constexpr uint32_t kGenericRead = 0x80000000;

constexpr std::string_view kTrustedInstaller =
    "S-1-5-80-956008885-3418522649-1831038044-1851658716-2147811883";

// The rights' two-letter names SDDL writes, with their bits.
const std::map<std::string_view, uint32_t>& RightNames() {
  static const std::map<std::string_view, uint32_t> names = {
      {"GA", kGenericAll}, {"GR", kGenericRead}, {"GW", kGenericWrite}, {"GX", kGenericExecute},
      {"RC", 0x20000},     {"SD", kDelete},      {"WD", kWriteDac},     {"WO", kWriteOwner},
      {"FA", kFileAll},    {"FR", kFileGenericRead}, {"FW", kFileGenericWrite},
      {"FX", kFileGenericExecute},
      // The directory-service names, which Windows also writes for a file's
      // single bits.
      {"CC", 0x1}, {"DC", 0x2}, {"LC", 0x4}, {"SW", 0x8}, {"RP", 0x10}, {"WP", 0x20},
      {"DT", 0x40}, {"LO", 0x80}, {"CR", 0x100},
      // Registry keys' names, which a file's descriptor never holds but
      // text may: their bits are the same as KEY_*.
      {"KA", 0xF003F}, {"KR", 0x20019}, {"KW", 0x20006}, {"KX", 0x20019}};
  return names;
}

// Generic rights as the file system maps them.
uint32_t MapGeneric(uint32_t mask) {
  uint32_t mapped = mask & 0x0FFFFFFF;
  if (mask & kGenericAll) mapped |= kFileAll;
  if (mask & kGenericWrite) mapped |= kFileGenericWrite;
  if (mask & kGenericRead) mapped |= kFileGenericRead;
  if (mask & kGenericExecute) mapped |= kFileGenericExecute;
  return mapped;
}

// The well-known accounts' two-letter names Setup needs to tell apart, as
// full SIDs, so that "BA" and "S-1-5-32-544" are one account.
std::string CanonicalSid(std::string_view sid) {
  static const std::map<std::string_view, std::string_view> aliases = {
      {"BA", "S-1-5-32-544"}, {"SY", "S-1-5-18"},     {"AU", "S-1-5-11"},
      {"BU", "S-1-5-32-545"}, {"WD", "S-1-1-0"},      {"IU", "S-1-5-4"},
      {"CO", "S-1-3-0"},      {"CG", "S-1-3-1"},      {"OW", "S-1-3-4"},
      {"AN", "S-1-5-7"},      {"BG", "S-1-5-32-546"}, {"PU", "S-1-5-32-547"},
      {"LS", "S-1-5-19"},     {"NS", "S-1-5-20"},     {"AC", "S-1-15-2-1"}};
  const auto found = aliases.find(sid);
  if (found != aliases.end()) return std::string(found->second);
  std::string text(sid);
  for (char& c : text)
    if (c == 's') c = 'S';
  return text;
}

bool IsSid(std::string_view sid) {
  if (sid.size() == 2) return sid[0] >= 'A' && sid[0] <= 'Z' && sid[1] >= 'A' && sid[1] <= 'Z';
  if (sid.size() < 5 || (sid[0] != 'S' && sid[0] != 's') || sid[1] != '-') return false;
  return sid.find_first_not_of("0123456789-", 2) == std::string_view::npos;
}

bool TrustedOwner(const std::string& sid) {
  return sid == "S-1-5-32-544" || sid == "S-1-5-18" || sid == kTrustedInstaller;
}

// Accounts whose ACEs give no one but the three a right on the object
// itself.
bool GivesNoOneElse(const std::string& sid) {
  return TrustedOwner(sid) || sid == "S-1-3-0" || sid == "S-1-3-1" || sid == "S-1-3-4";
}

// A deny for these reaches every account that could have planted anything.
bool NamesEveryone(const std::string& sid) { return sid == "S-1-1-0" || sid == "S-1-5-11"; }

std::optional<uint32_t> ReadRights(std::string_view text) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    if (text.size() > 10) return std::nullopt;
    uint32_t value = 0;
    for (const char c : text.substr(2)) {
      uint32_t digit;
      if (c >= '0' && c <= '9')
        digit = static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        digit = static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        digit = static_cast<uint32_t>(c - 'A' + 10);
      else
        return std::nullopt;
      value = value << 4 | digit;
    }
    return value;
  }
  if (text.empty() || text.size() % 2 != 0) return std::nullopt;
  uint32_t value = 0;
  for (size_t at = 0; at < text.size(); at += 2) {
    const auto found = RightNames().find(text.substr(at, 2));
    if (found == RightNames().end()) return std::nullopt;
    value |= found->second;
  }
  return value;
}

std::string Hex(uint32_t value) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (int shift = 28; shift >= 0; shift -= 4) text += digits[(value >> shift) & 0xF];
  return "0x" + text;
}

// What the bits mean, in the log's words.
std::string RightsText(uint32_t bits) {
  std::string text;
  const auto add = [&](uint32_t bit, const char* name) {
    if (!(bits & bit)) return;
    if (!text.empty()) text += ", ";
    text += name;
  };
  add(kWriteData, "write data or add files");
  add(kAppendData, "append or add folders");
  add(kDelete, "delete");
  add(kWriteDac, "change the rights");
  add(kWriteOwner, "take ownership");
  add(kDeleteChild, "delete what lies in it");
  return text;
}

struct Ace {
  std::string type;
  std::string flags;
  uint32_t rights = 0;
  std::string sid;   // canonical, S-1-...
  std::string name;  // as the text wrote it, for the log
};

// Splits "(..)(..)" into the ACEs' texts without their parentheses; a
// conditional ACE's condition holds parentheses of its own.
bool SplitAces(std::string_view text, std::vector<std::string_view>& aces) {
  while (!text.empty()) {
    if (text[0] != '(') return false;
    int depth = 0;
    size_t end = 0;
    for (; end < text.size(); ++end) {
      if (text[end] == '(') ++depth;
      if (text[end] == ')' && --depth == 0) break;
    }
    if (end == text.size()) return false;
    aces.push_back(text.substr(1, end - 1));
    text.remove_prefix(end + 1);
  }
  return true;
}

std::optional<Ace> ReadAce(std::string_view text) {
  std::vector<std::string_view> fields;
  for (int n = 0; n < 5; ++n) {
    const size_t semicolon = text.find(';');
    if (semicolon == std::string_view::npos) return std::nullopt;
    fields.push_back(text.substr(0, semicolon));
    text.remove_prefix(semicolon + 1);
  }
  // The account, then a condition or attribute of a callback ACE.
  fields.push_back(text.substr(0, text.find(';')));
  Ace ace;
  ace.type = std::string(fields[0]);
  ace.flags = std::string(fields[1]);
  const std::optional<uint32_t> rights = ReadRights(fields[2]);
  if (!rights || !IsSid(fields[5])) return std::nullopt;
  ace.rights = MapGeneric(*rights);
  ace.sid = CanonicalSid(fields[5]);
  ace.name = std::string(fields[5]);
  return ace;
}

// ACE flags are two letters each, written one after the other ("OICIIO").
bool HasFlag(const std::string& flags, std::string_view flag) {
  for (size_t at = 0; at + 2 <= flags.size(); at += 2)
    if (flags.compare(at, 2, flag) == 0) return true;
  return false;
}

// The sections O:, G:, D:, S: of the text, each up to the next at the top
// level (outside an ACE's parentheses).
std::map<char, std::string_view> Sections(std::string_view sddl, bool& sound) {
  std::map<char, std::string_view> sections;
  sound = true;
  char current = 0;
  size_t start = 0;
  int depth = 0;
  for (size_t at = 0; at <= sddl.size(); ++at) {
    const bool end = at == sddl.size();
    if (!end && sddl[at] == '(') ++depth;
    if (!end && sddl[at] == ')') --depth;
    const bool next = !end && depth == 0 && at + 1 < sddl.size() && sddl[at + 1] == ':' &&
                      (sddl[at] == 'O' || sddl[at] == 'G' || sddl[at] == 'D' || sddl[at] == 'S');
    if (!end && !next) continue;
    if (current != 0) {
      if (sections.count(current)) sound = false;
      sections[current] = sddl.substr(start, at - start);
    } else if (at != 0) {
      sound = false;  // text before the first section
    }
    if (end) break;
    current = sddl[at];
    start = at + 2;
    ++at;
  }
  return sections;
}

}  // namespace

std::optional<std::string> WhyUntrusted(std::string_view sddl, TrustedAs as) {
  bool sound = true;
  const std::map<char, std::string_view> sections = Sections(sddl, sound);
  if (!sound) return "its rights cannot be read (" + std::string(sddl) + ")";
  const auto owner = sections.find('O');
  if (owner == sections.end() || !IsSid(owner->second))
    return "its owner cannot be read (" + std::string(sddl) + ")";
  const std::string ownerSid = CanonicalSid(owner->second);
  if (!TrustedOwner(ownerSid))
    return "it is owned by " + std::string(owner->second) +
           ", not by the administrators, the system account or TrustedInstaller";
  const auto dacl = sections.find('D');
  if (dacl == sections.end()) return std::string("it has no DACL: every account may change it");
  std::string_view text = dacl->second;
  const size_t open = text.find('(');
  const std::string_view flags = text.substr(0, open);
  if (flags.find("NO_ACCESS_CONTROL") != std::string_view::npos)
    return std::string("it has no DACL: every account may change it");
  if (open == std::string_view::npos) return std::nullopt;  // an empty DACL: no one may
  std::vector<std::string_view> aceTexts;
  if (!SplitAces(text.substr(open), aceTexts))
    return "its rights cannot be read (" + std::string(sddl) + ")";
  const uint32_t harmful = kWriteData | kAppendData | kDelete | kWriteDac | kWriteOwner |
                           (as == TrustedAs::kFolderAbove ? kDeleteChild : 0);
  uint32_t deniedToAll = 0;
  std::map<std::string, uint32_t> denied;
  for (const std::string_view aceText : aceTexts) {
    const std::optional<Ace> ace = ReadAce(aceText);
    if (!ace) return "its rights cannot be read (" + std::string(aceText) + ")";
    if (ace->type == "AU" || ace->type == "AL" || ace->type == "ML" || ace->type == "SP" ||
        ace->type == "RA" || ace->type == "OU" || ace->type == "OL" || ace->type == "XU")
      continue;  // audit, alarm, label, policy and attribute ACEs grant nothing
    const bool allow = ace->type == "A" || ace->type == "OA" || ace->type == "XA" ||
                       ace->type == "ZA";
    const bool deny = ace->type == "D" || ace->type == "OD" || ace->type == "XD";
    if (!allow && !deny) return "its rights hold an ACE Setup cannot read (" + ace->type + ")";
    if (HasFlag(ace->flags, "IO")) continue;  // only for what is made below it
    if (deny) {
      // A conditional deny may not apply: it takes nothing away.
      if (ace->type == "XD") continue;
      if (NamesEveryone(ace->sid))
        deniedToAll |= ace->rights;
      else
        denied[ace->sid] |= ace->rights;
      continue;
    }
    if (GivesNoOneElse(ace->sid)) continue;
    const auto own = denied.find(ace->sid);
    const uint32_t granted =
        ace->rights & harmful & ~deniedToAll & ~(own == denied.end() ? 0u : own->second);
    if (granted != 0)
      return ace->name + " may " + RightsText(granted) + " (" + Hex(ace->rights) + ")";
  }
  return std::nullopt;
}

}  // namespace platform
