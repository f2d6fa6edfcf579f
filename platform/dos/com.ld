/* QUARVEL.COM: one flat image that DOS loads at offset 100h of its segment. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)
SECTIONS
{
  . = 0x100;
  .text : { *(.text.start) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  /* Not in the image: the start-up code clears it. */
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*) *(COMMON)
    __bss_end = .;
  }
  /* The stack lies past the variables, at the end of what the program needs of its
     memory block; the start-up code checks that the block holds it. The program's
     deepest calls take well under 1 KiB: the rest is for the interrupt handlers
     (BIOS, resident programs) that run on it. */
  __stack_top = ALIGN(__bss_end, 16) + 0x800;
  __program_paragraphs = __stack_top / 16;
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}
