import * as LabelPrimitive from '@radix-ui/react-label'
import type { ComponentProps } from 'react'
import { mergeClasses } from '@/lib/merge-classes'

// Dimmed while the control it labels is disabled: the control stands right after the label
// (the fields of a form) or right before it (a checkbox with its text), marked `peer`.
const DISABLED_CONTROL =
  'peer-disabled:cursor-not-allowed peer-disabled:opacity-50 [&:has(+:disabled)]:cursor-not-allowed [&:has(+:disabled)]:opacity-50'

export function Label({ className, ...props }: ComponentProps<typeof LabelPrimitive.Root>) {
  return (
    <LabelPrimitive.Root
      data-slot="label"
      className={mergeClasses(
        'flex items-center gap-2 text-sm leading-none font-medium select-none group-data-[disabled=true]:pointer-events-none group-data-[disabled=true]:opacity-50',
        DISABLED_CONTROL,
        className,
      )}
      {...props}
    />
  )
}
