// The write's block phase: acknowledgements, and the drain, read-back and
// repair that follow any doubt about which block an answer belongs to.
#include <algorithm>

#include "link/LinkEngine.h"
#include "link/LinkReplies.h"
#include "link/MemoryMap.h"

namespace kv {

namespace {

constexpr int kIdentBlock = memory_map::kModelCode;  // the radio may keep its own identity there: never compared
constexpr int kMaxDrainEvents = 64;    // a line that never falls quiet ends the attempt
// Blocks read back before a doubtful one: each stray acknowledgement shifts the
// count by one block, so this covers as many of them in a row.
constexpr int kVerifyWindow = 16;

}  // namespace

bool LinkEngine::DispatchWriteBlock(const Bytes& reply, Awaiting awaited)
{
    const bool cleanAck = IsAck(reply) && !surplus_;
    switch (awaited) {
    case Awaiting::WriteAck:
        awaiting_ = Awaiting::Nothing;
        timer_.Stop();
        if (cleanAck) NextStep();
        else Resync(blockAddress_);
        return true;
    case Awaiting::Drain:
        // This answers an earlier request: dropped, and the line must fall quiet again.
        if (--drainLeft_ >= 0) {
            timer_.Start(kWaitTimerMs);
        } else {
            awaiting_ = Awaiting::Nothing;
            timer_.Stop();
            AskRetryAll();
        }
        return true;
    case Awaiting::RepairAck:
        awaiting_ = Awaiting::Nothing;
        timer_.Stop();
        if (cleanAck) {
            rewritten_ = true;
            SendVerifyRead();
        } else {
            RepairStepFailed();
        }
        return true;
    case Awaiting::VerifyBlock:
        if (!IsValidDataFrame(reply, verifyAddress_) || reply[3] != blockSize_) return true;  // the timer acts
        awaiting_ = Awaiting::Nothing;
        timer_.Stop();
        CheckVerifiedBlock(reply);
        return true;
    case Awaiting::TestDataCheck:
        if (!IsValidDataFrame(reply, kTestDataBlock) || reply[3] != blockSize_) return true;  // the timer acts
        awaiting_ = Awaiting::Nothing;
        timer_.Stop();
        if (std::equal(reply.begin() + 4, reply.begin() + 20, ctx_.Doc.Factory.TestData.begin())) NextStep();
        else SendTestDataWrite();
        return true;
    case Awaiting::SyncProbe:
        awaiting_ = Awaiting::Nothing;
        timer_.Stop();
        if (!surplus_ && IsValidDataFrame(reply, blockAddress_ - blockSize_)) {
            verifyFrom_ = blockAddress_;
            BeginEnd();
        } else {
            Resync(blockAddress_ - blockSize_);
        }
        return true;
    default: return false;
    }
}

bool LinkEngine::OnWriteBlockTimeout(Awaiting awaited)
{
    switch (awaited) {
    case Awaiting::Drain: AfterDrain(); return true;
    case Awaiting::TestDataCheck: StartDrain(); return true;
    case Awaiting::VerifyBlock:
    case Awaiting::RepairAck: RepairStepFailed(); return true;
    case Awaiting::SyncProbe: Resync(blockAddress_ - blockSize_); return true;
    case Awaiting::WriteAck:
        if (blockAddress_ < 0) return false;  // the test-data block: asked again from the start
        Resync(blockAddress_);
        return true;
    default: return false;
    }
}

void LinkEngine::Resync(int suspectEnd)
{
    suspectEnd_ = suspectEnd;
    verifyAddress_ = std::max(verifyFrom_, suspectEnd - kVerifyWindow * blockSize_);
    rewritten_ = false;
    StartDrain();
}

void LinkEngine::StartDrain()
{
    if (portLost_) {
        EndOnPortLoss();
        return;
    }
    awaiting_ = Awaiting::Drain;
    drainLeft_ = kMaxDrainEvents;
    threshold_ = 1;
    rxExpected_ = 1;
    port_.SetReceiveThreshold(1);
    timer_.Start(kWaitTimerMs);
}

void LinkEngine::AfterDrain()
{
    if (blockAddress_ >= 0) {
        SendVerifyRead();
    } else if (testDataRetries_-- > 0) {
        // Read back, never trust a resend's 06: a late 06 of the first try would be taken for
        // it, and every later block's 06 for the one before.
        Send(ReadFrame(kTestDataBlock), 22, Awaiting::TestDataCheck);
    } else {
        AskRetryAll();
    }
}

void LinkEngine::SendVerifyRead() { Send(ReadFrame(verifyAddress_), 22, Awaiting::VerifyBlock); }

void LinkEngine::SendSyncProbe() { Send(ReadFrame(blockAddress_ - blockSize_), 22, Awaiting::SyncProbe); }

void LinkEngine::CheckVerifiedBlock(const Bytes& reply)
{
    const bool same = verifyAddress_ != kIdentBlock &&
                      std::equal(reply.begin() + 4, reply.begin() + 20, image_.begin() + verifyAddress_);
    if (!same && !rewritten_) {
        Send(WriteFrame(verifyAddress_, image_.data() + verifyAddress_), 1, Awaiting::RepairAck);
        return;
    }
    if (!same && verifyAddress_ != kIdentBlock) {
        RepairStepFailed();  // rewritten and acknowledged, yet still different
        return;
    }
    rewritten_ = false;
    verifyAddress_ += blockSize_;
    if (verifyAddress_ <= suspectEnd_) {
        SendVerifyRead();
        return;
    }
    verifyFrom_ = verifyAddress_;
    blockAddress_ = suspectEnd_;
    SendNextBlock();
}

void LinkEngine::RepairStepFailed()
{
    const std::size_t index = static_cast<std::size_t>(verifyAddress_ / blockSize_);
    if (index >= blockRetries_.size() || blockRetries_[index] < 1) {
        AskRetryAll();
        return;
    }
    --blockRetries_[index];
    rewritten_ = false;
    StartDrain();
}

}  // namespace kv
