#include "rename/run_identities.h"

#include <exception>

#include "platform/path_parts.h"

namespace tessaline::rename {

void RunIdentities::Expect(std::string_view folder, std::size_t count) {
  if (count >= kListFrom) ReadPart(folder);
}

void RunIdentities::ReadPart(std::string_view folder) {
  m_scratch.assign(folder);
  std::unique_ptr<Listing>& listing = m_listings[m_scratch];
  if (!listing) {
    listing = std::make_unique<Listing>();
    try {
      listing->device = m_files.GetFolder(m_scratch).identity.device;
      listing->reader = m_files.ReadInParts(m_scratch);
    } catch (const std::exception&) {
      // The files are looked at one by one instead.
      listing->failed = true;
    }
  }
  if (listing->failed || listing->read) return;
  auto part = std::make_unique<platform::PackedStrings>();
  const std::size_t first = listing->facts.size();
  try {
    listing->read = !listing->reader->Read(kEntriesPerPart,
                                           [&](std::string_view name, platform::EntryFacts facts) {
                                             part->Add(name);
                                             listing->facts.push_back(facts);
                                           });
  } catch (const std::exception&) {
    // What was read stands; the rest is looked at one by one.
    listing->read = true;
  }
  if (listing->read) listing->reader.reset();
  // Views into the part's names, which no longer move.
  listing->byName.reserve(listing->facts.size());
  for (std::size_t i = 0; i < part->Count(); ++i) listing->byName.emplace(part->At(i), first + i);
  listing->parts.push_back(std::move(part));
}

const platform::DeviceFacts& RunIdentities::FactsOf(std::uint64_t device, std::string_view folder) {
  const auto known = m_devices.find(device);
  if (known != m_devices.end()) return known->second;
  m_scratch.assign(folder);
  return m_devices.emplace(device, m_renamer.FactsOfDevice(m_scratch)).first->second;
}

std::optional<journal::RecordedFile> RunIdentities::Recorded(std::uint64_t device,
                                                             std::uint64_t inode,
                                                             platform::FileKind kind,
                                                             std::string_view folder,
                                                             std::string_view path) {
  journal::RecordedFile file{device, inode, kind, {}};
  const platform::DeviceFacts& facts = FactsOf(device, folder);
  // Where no birth time tells a file from one made later at its inode, the
  // handle's generation does.
  if (facts.births == platform::BirthClock::None && facts.handles) {
    m_scratch.assign(path);
    try {
      file.handle = m_renamer.Handle(m_scratch);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  return file;
}

// A listing's inode is the one a look gives on every file system the
// program has met; one that numbers its listings otherwise (some FUSE file
// systems do) would have undo refuse every file. The first file a listing
// tells of on each device is looked at as well: where the two disagree,
// the device's files are looked at one by one.
bool RunIdentities::ListingsAgree(std::uint64_t device, std::uint64_t inode,
                                  platform::FileKind kind, std::string_view path) {
  const auto known = m_listingsAgree.find(device);
  if (known != m_listingsAgree.end()) return known->second;
  bool agree = false;
  try {
    m_scratch.assign(path);
    const platform::FileLook look = m_renamer.Look(m_scratch);
    agree = look.device == device && look.inode == inode && look.kind == kind;
  } catch (const std::exception&) {
    // Told by the next file of the device.
    return false;
  }
  m_listingsAgree.emplace(device, agree);
  return agree;
}

std::optional<journal::RecordedFile> RunIdentities::Of(std::string_view folder,
                                                       std::string_view path,
                                                       const platform::FileLook& known) {
  if (known.kind != platform::FileKind::Unknown &&
      ListingsAgree(known.device, known.inode, known.kind, path)) {
    return Recorded(known.device, known.inode, known.kind, folder, path);
  }
  m_scratch.assign(folder);
  if (const auto listed = m_listings.find(m_scratch); listed != m_listings.end()) {
    const Listing& listing = *listed->second;
    const auto entry = listing.byName.find(platform::NameOf(path));
    if (!listing.failed && entry != listing.byName.end() &&
        listing.facts[entry->second].kind != platform::FileKind::Unknown) {
      const platform::EntryFacts facts = listing.facts[entry->second];
      if (ListingsAgree(listing.device, facts.inode, facts.kind, path)) {
        return Recorded(listing.device, facts.inode, facts.kind, folder, path);
      }
    }
  }
  platform::FileLook look;
  try {
    m_scratch.assign(path);
    look = m_renamer.Look(m_scratch);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return Recorded(look.device, look.inode, look.kind, folder, path);
}

}  // namespace tessaline::rename
