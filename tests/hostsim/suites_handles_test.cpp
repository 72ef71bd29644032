/*
 * Checks the host's bookkeeping for memory handles and callback suites. HandleTable is tested
 * alone with its Ledger, which collects breaches; the remaining tests run lambdas inside a Host
 * whose entry does nothing, so only the lambda's calls reach the host. Misuse becomes a recorded
 * breach rather than a dereference. Anything still held when a command ends, such as a locked
 * handle or an unreleased suite, shows in Outstanding() until it is given back, even in a later
 * command.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "hostsim/handles.h"
#include "hostsim/host.h"
#include "hostsim/ledger.h"
#include "tests/hostsim/fake_effect.h"

namespace {

using hostsim::Host;

bool Mentions(const std::vector<std::string>& lines, const std::string& word) {
  for (const auto& l : lines) {
    if (l.find(word) != std::string::npos) return true;
  }
  return false;
}

TEST(HandleTable, AllocatesLocksAndDisposes) {
  hostsim::Ledger ledger;
  hostsim::HandleTable table(ledger);
  PF_Handle h = table.New(24);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(table.Size(h), 24u);
  void* p = table.Lock(h);
  ASSERT_EQ(p, *h);
  std::memset(p, 0, 24);  // the whole size is really there
  EXPECT_EQ(table.Lock(h), p);
  // Locks nest: the second Lock returns the same address and raises the count to 2, which the
  // outstanding line reports.
  EXPECT_EQ(table.LockCount(h), 2);
  EXPECT_TRUE(Mentions(table.Outstanding(), "locked 2"));
  // Each Lock needs its own Unlock before Dispose, or the dispose is recorded as a breach.
  table.Unlock(h);
  table.Unlock(h);
  table.Dispose(h);
  EXPECT_EQ(table.Live(), 0u);
  EXPECT_TRUE(table.Outstanding().empty());
  EXPECT_TRUE(ledger.Breaches().empty());
  // A zero-byte request still yields a real handle.
  EXPECT_NE(table.New(0), nullptr);
}

TEST(HandleTable, MisuseIsRecordedNotDereferenced) {
  hostsim::Ledger ledger;
  hostsim::HandleTable table(ledger);
  void* fake_slot = nullptr;
  // A handle the table never made: the table only looks it up and never dereferences it.
  PF_Handle stranger = &fake_slot;
  EXPECT_EQ(table.Lock(stranger), nullptr);
  table.Unlock(stranger);
  table.Dispose(stranger);
  PF_Handle h = table.New(8);
  table.Unlock(h);  // not locked
  table.Lock(h);
  table.Dispose(h);  // locked
  // Disposing while locked is recorded as a breach yet still removes the handle, so the next
  // Dispose is a second breach.
  EXPECT_FALSE(table.Known(h));
  table.Dispose(h);  // twice
  // Six breaches: Lock, Unlock and Dispose on the stranger, then unlock-while-unlocked,
  // dispose-while-locked and dispose-twice on h.
  ASSERT_EQ(ledger.Breaches().size(), 6u);
  EXPECT_TRUE(Mentions(ledger.Breaches(), "not locked"));
  EXPECT_TRUE(Mentions(ledger.Breaches(), "while locked"));
}

// An entry that does nothing, so every call the host sees comes from the lambdas given to Run.
PF_Err Nothing(PF_Cmd, PF_InData*, PF_OutData*, PF_ParamList, PF_LayerDef*, void*) { return 0; }

TEST(HostSuites, AcquiredByNameAndVersionAndAccountedUntilReleased) {
  Host host(&Nothing);
  host.Run(PF_Cmd_ABOUT, nullptr, [](PF_InData* in, PF_OutData*, void*) {
    const SPBasicSuite* b = in->pica_basicP;
    const void* s = nullptr;
    EXPECT_EQ(b->AcquireSuite(kPFANSISuite, 1, &s), 0);
    EXPECT_NE(s, nullptr);
    EXPECT_EQ(b->AcquireSuite(kPFHandleSuite, 2, &s), 0);
    EXPECT_EQ(b->AcquireSuite(kPFWorldSuite, 2, &s), 0);
    EXPECT_EQ(b->AcquireSuite(kPFPixelDataSuite, 1, &s), 0);
    // The pixel data suite is acquired twice; held counts add up per name and version.
    EXPECT_EQ(b->AcquireSuite(kPFPixelDataSuite, 1, &s), 0);
    // Unknown names and versions are refused with a null suite.
    s = &s;
    EXPECT_EQ(b->AcquireSuite("PF Mystery Suite", 1, &s), hostsim::kSuiteNotFound);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(b->AcquireSuite(kPFHandleSuite, 1, &s), hostsim::kSuiteNotFound);
    EXPECT_EQ(b->ReleaseSuite(kPFANSISuite, 1), 0);
    EXPECT_EQ(b->ReleaseSuite(kPFWorldSuite, 2), 0);
    EXPECT_EQ(b->ReleaseSuite(kPFPixelDataSuite, 1), 0);
    return PF_Err(0);
  });
  // Still held after the command: the handle suite (acquired, never released) and one of the two
  // pixel data acquisitions, hence two outstanding entries.
  EXPECT_EQ(host.SuitesHeld(kPFHandleSuite, 2), 1);
  EXPECT_EQ(host.SuitesHeld(kPFPixelDataSuite, 1), 1);
  EXPECT_EQ(host.Outstanding().size(), 2u);
  EXPECT_TRUE(host.Breaches().empty());
  // Refused attempts are counted too: one for the unknown name, and two handle suite calls, the
  // granted version 2 and the refused version 1.
  EXPECT_EQ(host.Calls(hostsim::HostCall::AcquireOtherSuite), 1);
  EXPECT_EQ(host.Calls(hostsim::HostCall::AcquireHandleSuite), 2);

  host.Run(PF_Cmd_ABOUT, nullptr, [](PF_InData* in, PF_OutData*, void*) {
    in->pica_basicP->ReleaseSuite(kPFHandleSuite, 2);
    in->pica_basicP->ReleaseSuite(kPFPixelDataSuite, 1);
    // Releasing more often than acquiring returns an error and produces the single breach checked
    // below.
    EXPECT_NE(in->pica_basicP->ReleaseSuite(kPFPixelDataSuite, 1), 0);  // not held any more
    return PF_Err(0);
  });
  EXPECT_TRUE(host.Outstanding().empty());
  ASSERT_EQ(host.Breaches().size(), 1u);
  EXPECT_TRUE(Mentions(host.Breaches(), "not held"));
}

TEST(HostSuites, HandleSuiteServesRealHandles) {
  Host host(&Nothing);
  PF_Handle kept = nullptr;
  host.Run(PF_Cmd_ABOUT, nullptr, [&](PF_InData* in, PF_OutData*, void*) {
    const void* s = nullptr;
    in->pica_basicP->AcquireSuite(kPFHandleSuite, 2, &s);
    auto* hs = static_cast<const PF_HandleSuite2*>(s);
    PF_Handle h = hs->host_new_handle(16);
    std::memset(hs->host_lock_handle(h), 7, 16);
    hs->host_unlock_handle(h);
    hs->host_dispose_handle(h);
    // This handle stays allocated and locked after the suite is released, so it alone is
    // outstanding, reported by its size.
    kept = hs->host_new_handle(32);
    hs->host_lock_handle(kept);
    in->pica_basicP->ReleaseSuite(kPFHandleSuite, 2);
    return PF_Err(0);
  });
  EXPECT_EQ(host.LiveHandles(), 1u);
  EXPECT_EQ(host.HandleLockCount(kept), 1);
  ASSERT_EQ(host.Outstanding().size(), 1u);
  EXPECT_TRUE(Mentions(host.Outstanding(), "32 bytes"));
  EXPECT_TRUE(host.Breaches().empty());
}

TEST(HostSuites, WorldAndPixelQueriesKnowTheirWorlds) {
  Host host(&Nothing);
  hostsim::World w8(2, 2, PF_PixelFormat_ARGB32), w16(2, 2, PF_PixelFormat_ARGB64), wf(2, 2, PF_PixelFormat_ARGB128);
  // A format value the host does not know is still reported back unchanged by PF_GetPixelFormat.
  hostsim::World odd(2, 2, 0x12345678);
  // Never registered as a World, so the queries below refuse it.
  PF_EffectWorld stranger{};
  host.Run(PF_Cmd_ABOUT, nullptr, [&](PF_InData* in, PF_OutData*, void*) {
    const void* ws = nullptr;
    const void* ps = nullptr;
    in->pica_basicP->AcquireSuite(kPFWorldSuite, 2, &ws);
    in->pica_basicP->AcquireSuite(kPFPixelDataSuite, 1, &ps);
    auto* world_suite = static_cast<const PF_WorldSuite2*>(ws);
    auto* pixel_suite = static_cast<const PF_PixelDataSuite1*>(ps);
    PF_PixelFormat f = 0;
    EXPECT_EQ(world_suite->PF_GetPixelFormat(wf.Get(), &f), 0);
    EXPECT_EQ(f, PF_PixelFormat_ARGB128);
    EXPECT_EQ(world_suite->PF_GetPixelFormat(odd.Get(), &f), 0);
    EXPECT_EQ(f, 0x12345678);
    EXPECT_NE(world_suite->PF_GetPixelFormat(&stranger, &f), 0);

    PF_Pixel8* p8 = nullptr;
    PF_Pixel16* p16 = nullptr;
    PF_PixelFloat* pf = nullptr;
    // The utils callbacks and the pixel data suite answer alike, giving the world's first pixel
    // when the format matches.
    EXPECT_EQ(in->utils->get_pixel_data8(w8.Get(), nullptr, &p8), 0);
    EXPECT_EQ(p8, w8.FirstPixel());
    EXPECT_EQ(in->utils->get_pixel_data16(w16.Get(), nullptr, &p16), 0);
    EXPECT_EQ(p16, w16.FirstPixel());
    EXPECT_EQ(pixel_suite->get_pixel_data_float(wf.Get(), nullptr, &pf), 0);
    EXPECT_EQ(pf, wf.FirstPixel());
    // The wrong format or an unknown world: an error and no address.
    EXPECT_NE(pixel_suite->get_pixel_data8(wf.Get(), nullptr, &p8), 0);
    EXPECT_EQ(p8, nullptr);
    EXPECT_NE(in->utils->get_pixel_data16(w8.Get(), nullptr, &p16), 0);
    EXPECT_EQ(p16, nullptr);
    EXPECT_NE(pixel_suite->get_pixel_data_float(&stranger, nullptr, &pf), 0);
    EXPECT_EQ(pf, nullptr);
    in->pica_basicP->ReleaseSuite(kPFWorldSuite, 2);
    in->pica_basicP->ReleaseSuite(kPFPixelDataSuite, 1);
    return PF_Err(0);
  });
  // Four breaches: the stranger's format query, 8-bit data from the float world, 16-bit data from
  // the 8-bit world and float data from the stranger.
  EXPECT_EQ(host.Breaches().size(), 4u);
  EXPECT_TRUE(host.Outstanding().empty());
}

TEST(HostSuites, AnsiServicesAndTheReturnMessageLimit) {
  Host host(&Nothing);
  host.Run(PF_Cmd_ABOUT, nullptr, [](PF_InData* in, PF_OutData* out, void*) {
    char buffer[32];
    // Returns 3, the number of characters written for a-5.
    EXPECT_EQ(in->utils->ansi.sprintf(buffer, "%s-%d", "a", 5), 3);
    EXPECT_STREQ(buffer, "a-5");
    EXPECT_EQ(in->utils->ansi.strcpy(buffer, "name"), buffer);
    EXPECT_STREQ(buffer, "name");
    EXPECT_DOUBLE_EQ(in->utils->ansi.log(1.0), 0.0);
    const std::string long_text(300, 'x');
    // 300 characters do not fit return_msg; the host keeps the first 255 and records one breach
    // naming return_msg.
    in->utils->ansi.sprintf(out->return_msg, "%s", long_text.c_str());
    return PF_Err(0);
  });
  EXPECT_EQ(host.ReturnMessage(), std::string(255, 'x'));
  ASSERT_EQ(host.Breaches().size(), 1u);
  EXPECT_TRUE(Mentions(host.Breaches(), "return_msg"));
}

}  // namespace
