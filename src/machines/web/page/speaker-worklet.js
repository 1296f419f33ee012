// The speaker's samples on the audio thread. The program renders them on the
// page's thread, so this keeps a few blocks in hand and asks for the next one
// whenever fewer wait, as a sound card asks its driver; if none has come in
// time it plays silence rather than stop, and tells the page of the drop-out.
'use strict';

// Each block costs the page's thread a message both ways and a call into the
// program: blocks of 1024 samples cost a third less of a core than 512 did,
// for about 10 ms more between a tone's start and its sound.
const kBlock = 1024;
const kKeep = 2 * kBlock;

class WellenflohSpeaker extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];
    this.at = 0;  // in the first block
    this.held = 0;  // samples held, less those played
    this.asked = 0;  // samples asked for, not yet come
    this.playing = false;  // since the first block came
    this.port.onmessage = (message) => {
      this.blocks.push(message.data);
      this.playing = true;
      this.held += message.data.length;
      this.asked -= message.data.length;
    };
  }

  process(inputs, outputs) {
    while (this.held + this.asked < kKeep) {
      this.port.postMessage(kBlock);
      this.asked += kBlock;
    }
    const out = outputs[0][0];
    let i = 0;
    while (i < out.length && this.blocks.length > 0) {
      const block = this.blocks[0];
      const n = Math.min(out.length - i, block.length - this.at);
      out.set(block.subarray(this.at, this.at + n), i);
      i += n;
      this.at += n;
      this.held -= n;
      if (this.at === block.length) {
        this.blocks.shift();
        this.at = 0;
      }
    }
    if (i < out.length && this.playing) this.port.postMessage('dropout');
    out.fill(0, i);
    return true;
  }
}

registerProcessor('wellenfloh-speaker', WellenflohSpeaker);
