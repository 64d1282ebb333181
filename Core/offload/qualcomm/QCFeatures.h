// Turns a mode's controls into the Qualcomm DSP's feature messages.
#pragma once

#include "offload/qualcomm/QCControlMap.h"
#include "offload/qualcomm/QCMessages.h"

QCHardLimiterMessage BuildHardLimiterMessage(const QCControlMap& controls);

template <class Message>
struct QCFilterMessage {
  Message message;
  bool designed;  // otherwise a coefficient block is all zeros, or the speaker models are no speaker's
};

// These two carry the speaker models of the bass enhancement.
QCFilterMessage<QCZelmahdxMessage> BuildZelmahdxMessage(const QCControlMap& controls);
QCFilterMessage<QCQnhpMessage> BuildQnhpMessage(const QCControlMap& controls);

QCFilterMessage<QCHpfMessage> BuildHpfMessage(const QCControlMap& controls);
QCFilterMessage<QCPeqMessage> BuildPeqMessage(const QCControlMap& controls);
