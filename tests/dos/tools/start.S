# Start-up of the test tools: clears the memory past the image, hands the command
# tail to tool_main and ends with exit code 0.

	.code16
	.section .text.start, "ax"
	.globl _start
_start:
	cld
	movzwl %sp, %esp
	movw $__bss_start, %di
	movw $__bss_end, %cx
	subw %di, %cx
	xorb %al, %al
	rep stosb
	movzbl 0x80, %eax
	pushl %eax
	pushl $0x81
	calll tool_main
	movw $0x4C00, %ax
	int $0x21
