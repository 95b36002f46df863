/*
 * Reads serial-device facts from sysfs, file mode bits, POSIX ACLs, /etc/group and /proc, always
 * through a HostView whose At() prefixes a root folder, so the same code can examine a prepared
 * directory tree instead of the live system. SysfsDetails classifies one tty and feeds both
 * ListSerialDevices and DescribeDevice. ResolveDevice turns a given name into the path as seen
 * inside the view, and CheckAccess, ProcessesHolding and DiagnoseOpenFailure all start from that
 * path. DiagnoseOpenFailure chains the checks in a fixed order (existence, permission, other
 * holders), so the first failing check decides the fault.
 */
#include "platform/PortDetails.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <pwd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kv {

namespace fs = std::filesystem;

namespace {

struct KnownAdapter {
    const char* vendor;
    const char* product;
    const char* name;
    const char* driver;
};

// The chips inside almost every USB programming cable.
constexpr std::array<KnownAdapter, 12> kKnownAdapters{{
    {"067b", "2303", "Prolific PL2303", "pl2303"},
    {"067b", "23a3", "Prolific PL2303GC", "pl2303"},
    {"067b", "23c3", "Prolific PL2303GT", "pl2303"},
    {"067b", "23d3", "Prolific PL2303GL", "pl2303"},
    {"0403", "6001", "FTDI FT232R", "ftdi_sio"},
    {"0403", "6010", "FTDI FT2232", "ftdi_sio"},
    {"0403", "6015", "FTDI FT-X", "ftdi_sio"},
    {"10c4", "ea60", "Silicon Labs CP210x", "cp210x"},
    {"1a86", "7523", "QinHeng CH340", "ch341"},
    {"1a86", "5523", "QinHeng CH341", "ch341"},
    {"1a86", "55d4", "QinHeng CH9102", "cdc_acm"},
    {"04e2", "1410", "Exar XR21V1410", "xr_serial"},
}};

// Gives only the first line, with trailing whitespace and newline removed, or "" when the file
// cannot be opened or is empty; sysfs attribute files and /proc/PID/comm hold one line.
std::string ReadLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    return line;
}

std::string Lower(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool IsNumber(const std::string& s)
{
    // An empty name is not a number, so a directory such as "self" in /proc is skipped while
    // "1234" passes.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// sysfs details of tty NAME; nothing when the kernel knows no hardware for it.
std::optional<DeviceDetails> SysfsDetails(const HostView& host, const std::string& name)
{
    std::error_code ec;
    const fs::path classDir = fs::path(host.At("/sys/class/tty")) / name;
    // canonical also resolves the symbolic link, so deviceDir is the real device folder whose
    // ancestors hold any USB attributes; a tty with no device link fails here.
    const fs::path deviceDir = fs::canonical(classDir / "device", ec);
    if (ec || !fs::is_directory(deviceDir, ec)) return std::nullopt;

    DeviceDetails d;
    d.Device = "/dev/" + name;
    // The driver link's last component is the driver name; without a link, Driver stays "".
    if (const fs::path driver = fs::canonical(deviceDir / "driver", ec); !ec) d.Driver = driver.filename().string();

    const fs::path sysRoot = fs::canonical(host.At("/sys"), ec);
    // Walks up from the device folder to the first ancestor that has idVendor, stopping at the
    // view's /sys or at the file system root, whichever comes first; an exists() error counts as
    // no idVendor.
    for (fs::path p = deviceDir; !p.empty() && p != sysRoot && p != p.parent_path(); p = p.parent_path()) {
        if (!fs::exists(p / "idVendor", ec)) continue;
        d.Kind = DeviceKind::Usb;
        d.VendorId = Lower(ReadLine(p / "idVendor"));
        d.ProductId = Lower(ReadLine(p / "idProduct"));
        d.Manufacturer = ReadLine(p / "manufacturer");
        d.SerialNumber = ReadLine(p / "serial");
        d.Description = ReadLine(p / "product");
        // A missing product string falls back to the table name, which is "" for ids not in the
        // table.
        if (d.Description.empty()) d.Description = KnownAdapterName(d.VendorId, d.ProductId);
        break;
    }
    if (d.Kind != DeviceKind::Usb) {
        // A built-in UART slot whose type is 0 has no chip behind it.
        const std::string type = ReadLine(classDir / "type");
        if (type == "0") return std::nullopt;
        // A non-empty type other than "0", or a ttyS name, makes a built-in UART; e.g. ttyS3 with
        // no type file is BuiltIn, while a tty with neither is Other.
        d.Kind = !type.empty() || name.rfind("ttyS", 0) == 0 ? DeviceKind::BuiltIn : DeviceKind::Other;
        // A built-in port's driver name says nothing to the user.
        if (d.Kind == DeviceKind::Other) d.Description = d.Driver;
    }
    return d;
}

// Read and write for the user: owner, named-user ACL entries, groups, others,
// in the kernel's order.
bool UserMayReadWrite(const HostView& host, const std::string& path, const struct stat& st, bool& groupGrants)
{
    // Read (4) plus write (2); each check below needs both bits, so 4 alone means no access.
    constexpr unsigned kRw = 6;
    const auto& user = host.User;
    const auto inGroup = [&](unsigned gid) {
        return std::find(user.Gids.begin(), user.Gids.end(), gid) != user.Gids.end();
    };
    // Example: mode 0660 gives owner 6, group 6, others 0, so groupGrants is true and a user who
    // is neither owner nor group member nor named in an ACL is refused.
    unsigned ownerBits = (st.st_mode >> 6) & 7, groupBits = (st.st_mode >> 3) & 7, otherBits = st.st_mode & 7;
    // Set before any early return, so the caller gets it even for root or the owner.
    groupGrants = (groupBits & kRw) == kRw;
    if (user.Uid == 0) return true;
    if (user.Uid == st.st_uid) return (ownerBits & kRw) == kRw;

    // POSIX ACL (udev's uaccess gives the logged-in user such an entry).
    std::array<std::uint8_t, 1024> acl{};
    // The result is -1 when the file has no such attribute or the call fails; that leaves the mode
    // bits alone to decide.
    const ssize_t size = getxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size());
    if (size >= 4) {
        // The attribute is read little-endian: a 4-byte header, then 8-byte entries of a 16-bit
        // tag, 16-bit permissions and 32-bit id.
        const auto u16 = [&](std::size_t i) { return static_cast<unsigned>(acl[i] | (acl[i + 1] << 8)); };
        const auto u32 = [&](std::size_t i) { return u16(i) | (u16(i + 2) << 16); };
        unsigned mask = 7;
        // A first pass finds the entry tagged 0x10 and takes its permissions as the mask wherever
        // that entry sits; without one the mask is 7 and filters nothing.
        for (std::size_t i = 4; i + 8 <= static_cast<std::size_t>(size); i += 8)
            if (u16(i) == 0x10) mask = u16(i + 2);
        bool groupMatched = false, groupAllows = false;
        for (std::size_t i = 4; i + 8 <= static_cast<std::size_t>(size); i += 8) {
            const unsigned tag = u16(i), perm = u16(i + 2), id = u32(i + 4);
            // A matching user entry decides at once, e.g. perm 6 with mask 4 gives 4 and refuses.
            if (tag == 0x02 && id == user.Uid) return (perm & mask & kRw) == kRw;
            if ((tag == 0x04 && inGroup(st.st_gid)) || (tag == 0x08 && inGroup(id))) {
                groupMatched = true;
                // Any one matching group entry that grants both bits is enough; entries that match
                // but refuse do not cancel it.
                groupAllows = groupAllows || (perm & mask & kRw) == kRw;
            }
        }
        // Once an ACL is present and some group entry matched, the others bits are never
        // consulted.
        if (groupMatched) return groupAllows;
        return (otherBits & kRw) == kRw;
    }
    if (inGroup(st.st_gid)) return (groupBits & kRw) == kRw;
    return (otherBits & kRw) == kRw;
}

const KnownAdapter* FindAdapter(const std::string& vendorId, const std::string& productId)
{
    // Both ids are lowered first, so "067B" finds the same entry as "067b".
    const std::string v = Lower(vendorId), p = Lower(productId);
    for (const auto& a : kKnownAdapters)
        if (v == a.vendor && p == a.product) return &a;
    return nullptr;
}

}  // namespace

std::string HostView::At(const std::string& systemPath) const
{
    // Example: Root "/tmp/r/" and "/sys" give "/tmp/r/sys"; an empty or "/" root leaves the path
    // as it is.
    if (Root.empty() || Root == "/") return systemPath;
    std::string root = Root;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root + systemPath;
}

HostView RealHost()
{
    HostView host;
    host.User.Uid = getuid();
    // The primary group goes first, then the supplementary ones; a repeated gid does no harm,
    // since lookups only test membership.
    host.User.Gids.push_back(getgid());
    // The first call only counts; a failure (-1) or zero leaves the primary group alone.
    const int count = getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> groups(static_cast<std::size_t>(count));
        const int got = getgroups(count, groups.data());
        for (int i = 0; i < got; ++i) host.User.Gids.push_back(groups[static_cast<std::size_t>(i)]);
    }
    // Without a passwd entry the name stays "", and CheckAccess then never looks for the user in
    // group member lists.
    if (const passwd* pw = getpwuid(host.User.Uid)) host.User.Name = pw->pw_name;
    host.SelfPid = getpid();
    return host;
}

std::string KnownAdapterName(const std::string& vendorId, const std::string& productId)
{
    const KnownAdapter* a = FindAdapter(vendorId, productId);
    return a ? a->name : std::string();
}

std::vector<std::pair<std::string, std::string>> KnownAdapterIds()
{
    std::vector<std::pair<std::string, std::string>> ids;
    for (const auto& a : kKnownAdapters) ids.emplace_back(a.vendor, a.product);
    return ids;
}

std::string KnownAdapterDriver(const std::string& vendorId, const std::string& productId)
{
    const KnownAdapter* a = FindAdapter(vendorId, productId);
    return a ? a->driver : std::string();
}

std::vector<DeviceDetails> ListSerialDevices(const HostView& host)
{
    std::vector<DeviceDetails> devices;
    std::error_code ec;
    // An error while iterating ends the loop quietly, leaving the devices found so far.
    for (fs::directory_iterator it(host.At("/sys/class/tty"), ec), end; !ec && it != end; it.increment(ec))
        if (auto d = SysfsDetails(host, it->path().filename().string())) devices.push_back(std::move(*d));
    // Plain string order, so "/dev/ttyS10" sorts before "/dev/ttyS2".
    std::sort(devices.begin(), devices.end(),
              [](const DeviceDetails& a, const DeviceDetails& b) { return a.Device < b.Device; });
    return devices;
}

std::string ResolveDevice(const HostView& host, const std::string& device)
{
    std::error_code ec;
    const fs::path resolved = fs::canonical(host.At(device), ec);
    // A device that cannot be resolved comes back only lexically tidied, e.g. "/dev//ttyUSB0" as
    // "/dev/ttyUSB0".
    if (ec) return fs::path(device).lexically_normal().string();
    const fs::path root = fs::canonical(host.At("/"), ec);
    if (ec || root == "/") return resolved.string();
    const fs::path inside = resolved.lexically_relative(root);
    // A target outside the root (relative path starting with "..") is returned as the full host
    // path; otherwise the root prefix is dropped, e.g. "/tmp/r/dev/ttyUSB0" becomes
    // "/dev/ttyUSB0".
    if (inside.empty() || *inside.begin() == "..") return resolved.string();
    return "/" + inside.string();
}

DeviceDetails DescribeDevice(const HostView& host, const std::string& device)
{
    std::error_code ec;
    const std::string resolved = ResolveDevice(host, device);
    DeviceDetails d;
    if (!device.empty() && fs::exists(host.At(resolved), ec)) {
        // Pseudo-terminals are recognised by path prefix before any sysfs lookup.
        if (resolved.rfind("/dev/pts/", 0) == 0) {
            d.Kind = DeviceKind::PseudoTerminal;
        } else if (auto sys = SysfsDetails(host, fs::path(resolved).filename().string())) {
            d = std::move(*sys);
        } else {
            d.Kind = DeviceKind::Other;
        }
    }
    // Classification uses the resolved path, but Device keeps the name as given, e.g. a by-id link
    // rather than its ttyUSB target; an empty or absent device stays Missing.
    d.Device = device;
    return d;
}

DeviceAccess CheckAccess(const HostView& host, const std::string& device)
{
    DeviceAccess a;
    const std::string path = host.At(ResolveDevice(host, device));
    struct stat st {};
    if (device.empty() || stat(path.c_str(), &st) != 0) return a;
    a.Exists = true;
    a.Gid = st.st_gid;
    a.MayOpen = UserMayReadWrite(host, path, st, a.GroupGrants);
    // The numeric gid stays as the name when no /etc/group line carries it.
    a.GroupName = std::to_string(st.st_gid);
    std::ifstream groups(host.At("/etc/group"));
    for (std::string line; std::getline(groups, line);) {
        // name:password:gid:member,member
        std::vector<std::string> fields;
        std::stringstream ss(line);
        for (std::string f; std::getline(ss, f, ':');) fields.push_back(f);
        // The first line with the device's gid wins; "dialout:x:20:" splits into three fields,
        // because getline yields no empty last field, so no member list is read.
        if (fields.size() < 3 || fields[2] != std::to_string(st.st_gid)) continue;
        a.GroupName = fields[0];
        // Only listed members count: a user whose primary group is this gid keeps MemberOfGroup
        // false even though MayOpen may be true.
        if (fields.size() > 3 && !host.User.Name.empty()) {
            std::stringstream members(fields[3]);
            for (std::string m; std::getline(members, m, ',');)
                if (m == host.User.Name) a.MemberOfGroup = true;
        }
        break;
    }
    return a;
}

std::vector<ProcessInfo> RunningProcesses(const HostView& host)
{
    std::vector<ProcessInfo> processes;
    std::error_code ec;
    for (fs::directory_iterator it(host.At("/proc"), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string pid = it->path().filename().string();
        if (!IsNumber(pid)) continue;
        // An unreadable comm gives an empty name; the pid is still listed.
        processes.push_back({std::stoi(pid), ReadLine(it->path() / "comm")});
    }
    std::sort(processes.begin(), processes.end(),
              [](const ProcessInfo& a, const ProcessInfo& b) { return a.Pid < b.Pid; });
    return processes;
}

std::vector<ProcessInfo> ProcessesHolding(const HostView& host, const std::string& device)
{
    std::vector<ProcessInfo> holders;
    const std::string target = ResolveDevice(host, device);
    for (const auto& process : RunningProcesses(host)) {
        if (process.Pid == host.SelfPid) continue;
        // Descriptors of other users' processes are unreadable unless we are root.
        std::error_code ec;
        const fs::path fdDir = fs::path(host.At("/proc")) / std::to_string(process.Pid) / "fd";
        // A descriptor folder that cannot be read ends this process's loop without error, and that
        // process is not reported.
        for (fs::directory_iterator it(fdDir, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code linkEc;
            // A link that cannot be read yields an empty path, which never equals a non-empty
            // target; break lists each process once however many descriptors it holds.
            if (fs::read_symlink(it->path(), linkEc).string() == target && !linkEc) {
                holders.push_back(process);
                break;
            }
        }
    }
    return holders;
}

PortFault DiagnoseOpenFailure(const HostView& host, const std::string& device)
{
    const DeviceAccess access = CheckAccess(host, device);
    if (!access.Exists) return PortFault::Gone;
    if (!access.MayOpen) return PortFault::PermissionDenied;
    // Each check resolves the device again; an existing, openable device that nothing visible
    // holds is Unknown.
    if (!ProcessesHolding(host, device).empty()) return PortFault::Busy;
    return PortFault::Unknown;
}

}  // namespace kv
