#include "rename/run_identities.h"

#include <exception>

#include "platform/path_parts.h"

namespace tessaline::rename {

void RunIdentities::Expect(std::string_view folder, std::size_t count) {
  if (count >= kListFrom) ListingOf(folder);
}

const RunIdentities::Listing& RunIdentities::ListingOf(std::string_view folder) {
  m_scratch.assign(folder);
  std::unique_ptr<Listing>& listing = m_listings[m_scratch];
  if (listing) return *listing;
  listing = std::make_unique<Listing>();
  try {
    listing->device = m_files.GetFolder(m_scratch).identity.device;
    m_files.ListEntries(m_scratch, [&](const std::string& name, platform::EntryFacts facts) {
      listing->names.Add(name);
      listing->facts.push_back(facts);
    });
  } catch (const std::exception&) {
    // The files are looked at one by one instead.
    listing->failed = true;
    return *listing;
  }
  // Views into the names, which no longer move.
  listing->byName.reserve(listing->names.Count());
  for (std::size_t i = 0; i < listing->names.Count(); ++i) {
    listing->byName.emplace(listing->names.At(i), i);
  }
  return *listing;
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

std::optional<journal::RecordedFile> RunIdentities::Of(std::string_view folder,
                                                       std::string_view path,
                                                       const platform::FileLook& known) {
  if (known.kind != platform::FileKind::Unknown) {
    return Recorded(known.device, known.inode, known.kind, folder, path);
  }
  m_scratch.assign(folder);
  if (const auto listed = m_listings.find(m_scratch); listed != m_listings.end()) {
    const Listing& listing = *listed->second;
    const auto entry = listing.byName.find(platform::NameOf(path));
    if (!listing.failed && entry != listing.byName.end() &&
        listing.facts[entry->second].kind != platform::FileKind::Unknown) {
      const platform::EntryFacts facts = listing.facts[entry->second];
      return Recorded(listing.device, facts.inode, facts.kind, folder, path);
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
