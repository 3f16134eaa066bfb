import type { ReactNode } from 'react'
import { Button, type ButtonProps } from '@/components/ui/button'
import { Tooltip, TooltipContent, TooltipTrigger } from '@/components/ui/tooltip'

type HeaderButtonProps = Omit<ButtonProps, 'aria-label'> & {
  /** The accessible name; also the tooltip unless `tooltip` is given. */
  label: string
  tooltip?: ReactNode
}

/** An outline button of the header with its accessible name and a tooltip. */
export function HeaderButton({ label, tooltip, variant = 'outline', ...props }: HeaderButtonProps) {
  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <Button aria-label={label} variant={variant} {...props} />
      </TooltipTrigger>
      <TooltipContent>{tooltip ?? label}</TooltipContent>
    </Tooltip>
  )
}
