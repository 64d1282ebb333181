// Turns a mode's controls into the Qualcomm DSP's feature messages.
#pragma once

#include "offload/qualcomm/QCControlMap.h"
#include "offload/qualcomm/QCMessages.h"

QCZelmahdxMessage BuildZelmahdxMessage(const QCControlMap& controls);
QCQnhpMessage BuildQnhpMessage(const QCControlMap& controls);
QCHardLimiterMessage BuildHardLimiterMessage(const QCControlMap& controls);

template <class Message>
struct QCFilterMessage {
  Message message;
  bool designed;  // otherwise a coefficient block is all zeros
};

QCFilterMessage<QCHpfMessage> BuildHpfMessage(const QCControlMap& controls);
QCFilterMessage<QCPeqMessage> BuildPeqMessage(const QCControlMap& controls);
