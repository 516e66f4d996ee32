/*
 * Builds images by overwriting fixed offsets of a zero-filled string, each text exactly as long as
 * the range it replaces, so the size stays 150. Resealed goes last, since it sums the other 149
 * bytes.
 */
#include "tests/support/config_image.h"

namespace e2e {

std::string SoundConfiguration(int serialPort) {
  std::string image(150, '\0');
  image.replace(0, 31, "\r\nKavella Configuration File\r\n\x1a");
  image[31] = 0x0A;
  image[32] = 0x01;
  image.replace(113, 8, "\x07KAVELLA");
  // The literal is split because \x03E would be read as one escape.
  image.replace(122, 4,
                "\x03"
                "ER-");
  image.replace(144, 5, "\x01\x01\x02\x01\x01");
  image[144] = static_cast<char>(serialPort);
  return Resealed(image);
}

std::string LineConfiguration(int parityIndex, int wordLengthIndex) {
  std::string image = SoundConfiguration();
  image[146] = static_cast<char>(parityIndex);
  image[147] = static_cast<char>(wordLengthIndex);
  return Resealed(image);
}

std::string Resealed(std::string image) {
  unsigned sum = 0;
  for (int i = 0; i < 149; ++i) sum += static_cast<unsigned char>(image[i]);
  // A sum of 1000 leaves 232, giving 24; the outer remainder turns 256 into 0.
  image[149] = static_cast<char>((256 - sum % 256) % 256);
  return image;
}

}  // namespace e2e
